/*
 * Version of the library's interface and behaviour. The build reads these three numbers: the shared library's
 * SONAME carries the major one (libtresk_algo.so.MAJOR), and the installed package the three.
 */
#ifndef INTERFACE_TRESK_ALGO_VERSION_H
#define INTERFACE_TRESK_ALGO_VERSION_H

#define TRESK_ALGO_VERSION_MAJOR 1
#define TRESK_ALGO_VERSION_MINOR 0
#define TRESK_ALGO_VERSION_PATCH 0

#endif // INTERFACE_TRESK_ALGO_VERSION_H
