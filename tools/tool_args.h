/*
 * Command-line options of the tools: "--name value" pairs and bare flags, with typed readers.
 */
#ifndef TOOLS_TOOL_ARGS_H
#define TOOLS_TOOL_ARGS_H

#include <map>
#include <string>
#include <vector>

namespace TreskTools {

class ToolArgs {
public:
    /* `flags` take no value; every other "--name" takes the next argument. */
    ToolArgs(int argc, char **argv, const std::vector<std::string> &flags);

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    const std::vector<std::string> &Positional() const { return positional_; }

    bool Has(const std::string &name) const { return values_.count(name) != 0; }
    std::string Text(const std::string &name, const std::string &fallback) const;
    /* Typed readers; a malformed value records an error and returns the fallback. */
    int Int(const std::string &name, int fallback);
    double Number(const std::string &name, double fallback);
    /* "A<sep>B" with two integers, sep 'x' or ',': "1920x1080", "37,-22". */
    bool Pair(const std::string &name, char sep, int &a, int &b);

    /* Names given that are not in `known`; recorded as an error. */
    void RejectUnknown(const std::vector<std::string> &known);

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
    std::string error_;
};

/* Creates `dir` and its missing parents; false when it does not exist afterwards. */
bool MakeDirs(const std::string &dir);

} // namespace TreskTools

#endif // TOOLS_TOOL_ARGS_H
