#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace kiv {

// The scheme of a link as a browser would read it: entities decoded, blanks and control
// characters dropped, lower case; empty for a relative link.
QString LinkScheme(QStringView value);

// Whether a link in a message's own HTML may stay: not a script, not a data URL and not one
// of the program's own schemes, which only the program's pages carry.
bool IsAllowedContentLink(QStringView value);

// Makes the HTML of a message safe to show: drops comments, declarations, scripts and other
// embedded programs with their content, forms and their controls, <meta>, <link> and <base>,
// the closing tags of the body and the document, event attributes and links that
// IsAllowedContentLink refuses. Tags are written again with quoted attribute values, so that
// nothing a sender writes can open an attribute or a tag the program adds. A "<" that opens
// no tag becomes "&lt;". Text outside links, style sheets and the title goes through
// `textFilter` when one is given (to turn addresses into links). Linear in the length of the text.
QString SanitizeHtml(QStringView html, const std::function<QString(QStringView)>& textFilter = {});

}  // namespace kiv
