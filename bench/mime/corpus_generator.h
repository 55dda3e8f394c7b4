#pragma once

#include <QString>

namespace kiv::bench {

// Writes mail files of real shape into `dir` until they add up to `megabytes`: plain
// text in several charsets, HTML, alternatives, and mixed messages with base64 files.
// The same seed gives the same files.
void GenerateCorpus(const QString& dir, qint64 megabytes, quint32 seed = 2026);

// Writes `megabytes` of base64 text in 76-character lines.
void GenerateBase64(const QString& path, qint64 megabytes, quint32 seed = 2026);

}  // namespace kiv::bench
