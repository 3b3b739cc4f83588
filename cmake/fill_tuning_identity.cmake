# Build step of a build with a tuning file: the package files, which configure wrote with placeholders for the
# tuning's name and hash, get those that tresk-tuning-header wrote (cmake/shipped_tuning.cmake).
# Usage: cmake -DIDENTITY=<script setting TRESK_TUNING_NAME and _HASH> -DFILES=<in;out;in;out...>
#        -P fill_tuning_identity.cmake
include(${IDENTITY})
list(LENGTH FILES count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR next "${i} + 1")
    list(GET FILES ${i} in)
    list(GET FILES ${next} out)
    configure_file(${in} ${out} @ONLY)
endforeach()
