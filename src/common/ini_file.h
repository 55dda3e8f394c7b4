#pragma once

#include <QFileDevice>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kiv {

// The program's ini files: "[Section]" lines followed by "Key=Value" lines. Section and key
// names compare without regard to case, values are read raw with one pair of surrounding
// double quotes removed, and booleans are written "1" and "0". Every reader names its own
// default, so a missing key or file is never an error. Sections, keys and lines this
// program does not know survive a load and save unchanged and in their order.
class IniFile {
public:
    IniFile() = default;

    // Reads a file; a missing or unreadable file gives an empty ini.
    static IniFile Load(const QString& path);
    static IniFile FromText(const QString& text);

    // Replaces the file atomically. New files get `permissions` when given.
    bool Save(const QString& path, QString* error = nullptr,
              QFileDevice::Permissions permissions = {}) const;
    QStringList ToLines() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Keeps only the sections named, in the order and spelling given; a named section that
    // does not exist yet is added empty. The lines before the first section stay.
    void KeepSections(const QStringList& names);

private:
    struct Line {
        QString key;    // empty for comments and other lines kept as they were
        QString value;  // raw text after "=", or the whole line when key is empty
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
        QHash<QString, qsizetype> keyIndex;  // folded key -> position in lines
        void Reindex();
    };

    const Line* Find(const QString& section, const QString& key) const;
    Section* FindSection(const QString& section);
    const Section* FindSection(const QString& section) const;
    Section& SectionFor(const QString& section);

    std::vector<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_;  // folded name -> position in sections_
    QStringList leadingLines_;                // lines before the first section
};

// Parses a whole decimal integer (optional sign, surrounding blanks allowed), or hexadecimal
// written with "0x" or "$". Gives false when the text is not such a number.
bool ParseIniInteger(const QString& text, int* value);

}  // namespace kiv
