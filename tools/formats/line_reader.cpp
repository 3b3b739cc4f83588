// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "tools/formats/line_reader.h"

#include <algorithm>

namespace TreskTools {

/* Lines end with "\n" or with "\r\n" (a file that went through a Windows editor); the ending is not kept. */
bool LineReader::Next(std::string &line)
{
    if (AtEnd()) {
        return false;
    }
    const size_t end = std::min(text_.find('\n', at_), text_.size());
    const bool crlf = end > at_ && end < text_.size() && text_[end - 1] == '\r';
    line.assign(text_, at_, end - at_ - (crlf ? 1 : 0));
    at_ = end + 1;
    ++next_;
    return true;
}

} // namespace TreskTools
