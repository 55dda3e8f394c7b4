#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kiv {

// One assistant: when SearchText is (or, with NotFound, is not) found in the part Header
// names, do Action with Target. Account limits it to one account's messages (empty: all).
struct TFilter {
    QString SearchText;
    QString Header;
    QString Action;
    QString Target;
    QString Account;
    bool NotFound = false;
    bool CaseSensitive = false;

    bool operator==(const TFilter&) const = default;
};

// Assistant words are compared after trimming characters of code 0 to 32 and folding the
// letters A to Z only.
QString FoldAsciiCase(QString text);
QString TrimmedText(const QString& text);
QString TrimmedFolded(const QString& text);

// The line of one assistant in filters.ini: SearchText, Header, Action, Target, NotFound,
// CaseSensitive, Account as comma text ("1"/"0" for the flags).
QString FilterToStr(const TFilter& filter);
// Fills `filter` from a line; missing trailing values are empty, flags true only for "1".
void StrToFilter(const QString& line, TFilter& filter);

// The contents of filters.ini: the two lists, and the lines outside their sections kept as
// they stood, so saving loses nothing: lines a user put above the sections, and what follows
// them (a second [Incoming] section). The sections are written back in the order they were
// read, so the kept lines after them read back as kept lines again.
struct FiltersFile {
    std::vector<TFilter> incoming;
    std::vector<TFilter> outgoing;
    QStringList leadingLines;
    QStringList trailingLines;
    bool outgoingFirst = false;
};

// Decodes the lines of filters.ini. Each list is read from the first section of its name up
// to the next section of the other name; the generated comment line on top is not kept.
FiltersFile ParseFilters(const QStringList& lines);
// The lines of filters.ini: the comment naming the mailer, the leading lines, both sections
// separated by an empty line, then the trailing lines.
QStringList FormatFilters(const FiltersFile& file, const QString& mailerName);

// A missing file gives empty lists.
FiltersFile LoadFilters(const QString& path);
// Replaces the file atomically; false with the reason in *error when it could not be written.
bool SaveFilters(const QString& path, const FiltersFile& file, const QString& mailerName,
                 QString* error = nullptr);

}  // namespace kiv
