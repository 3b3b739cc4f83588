// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The library's one log label (LOG_CORE, domain 0xD002BA1, tag "TreskAlgo") and shorthands for its three levels.
 */
#ifndef BASE_TRESK_LOG_H
#define BASE_TRESK_LOG_H

#include "hilog/log.h"

namespace HalCamera {

constexpr unsigned int TRESK_LOG_DOMAIN = 0xD002BA1;
constexpr OHOS::HiviewDFX::HiLogLabel TRESK_LOG_LABEL = {LOG_CORE, TRESK_LOG_DOMAIN, "TreskAlgo"};

} // namespace HalCamera

#define TRESK_LOGD(fmt, ...) (void)OHOS::HiviewDFX::HiLog::Debug(HalCamera::TRESK_LOG_LABEL, fmt, ##__VA_ARGS__)
#define TRESK_LOGI(fmt, ...) (void)OHOS::HiviewDFX::HiLog::Info(HalCamera::TRESK_LOG_LABEL, fmt, ##__VA_ARGS__)
#define TRESK_LOGE(fmt, ...) (void)OHOS::HiviewDFX::HiLog::Error(HalCamera::TRESK_LOG_LABEL, fmt, ##__VA_ARGS__)

#endif // BASE_TRESK_LOG_H
