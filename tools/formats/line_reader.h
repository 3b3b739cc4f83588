// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Lines of a text file held in memory, read one after the other with their numbers, for messages that name the
 * file and the line.
 */
#ifndef TOOLS_FORMATS_LINE_READER_H
#define TOOLS_FORMATS_LINE_READER_H

#include <cstddef>
#include <string>

#include "cli/visible_text.h"

namespace TreskTools {

/*
 * Lines of a text held in memory with their numbers, read one after the other. Each line is copied into the
 * caller's string, whose buffer a loop reuses: a file of 1600 rows costs no allocation per row.
 */
class LineReader {
public:
    LineReader(const std::string &path, const std::string &text) : path_(TreskCli::Visible(path)), text_(text) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    /* The next line, or false when the file has ended. */
    bool Next(std::string &line);
    /* Message for the line just read. */
    std::string Where() const { return path_ + ":" + std::to_string(next_) + ": "; }
    /* Message for a file that ended where `what` was expected. */
    std::string EndedBefore(const std::string &what) const
    {
        return path_ + ":" + std::to_string(next_ + 1) + ": file ends where " + what + " was expected";
    }

private:
    std::string path_;
    const std::string &text_;
    size_t at_ = 0;
    size_t next_ = 0;
};

} // namespace TreskTools

#endif // TOOLS_FORMATS_LINE_READER_H
