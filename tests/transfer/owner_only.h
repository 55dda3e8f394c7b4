#pragma once

#include "common/atomic_file.h"

#include <QFile>

namespace kiv::test {

// Whether a file's mode lets only its owner read and write it.
inline bool IsOwnerOnly(const QString& path)
{
    constexpr auto kModeBits = QFileDevice::Permissions(0x7077);  // owner, group, others
    return (QFile::permissions(path) & kModeBits) == kOwnerOnly;
}

}  // namespace kiv::test
