#pragma once

#include <QString>
#include <QStringView>

namespace kiv {

// Turns the web and mail addresses in a piece of HTML text (text only, no tags) into links:
// "http://", "https://" and "mailto:" links up to a blank, a bracket or an angle bracket
// (also an escaped one),
// less trailing punctuation; "www." names at the start or after a blank or punctuation, as
// "http://" links; and "name@domain" addresses whose domain holds the first dot, as
// "kivmaddress:" links. A link right after a double quote or "=" is left alone. The
// address in each link is decoded and escaped again, so it cannot leave its attribute.
QString LinkifyText(QStringView text);

// Turns the web addresses of outgoing HTML, tags and all, into links: "http://", "https://",
// "ftp://", "mailto:" and "news://" links that do not stand right after a double quote, "="
// or ">" (so none inside an attribute or an existing link's text), ending as above. Nothing
// else is linked: no "www." names and no internal address links leave the program.
QString LinkifyOutgoingHtml(QStringView html);

}  // namespace kiv
