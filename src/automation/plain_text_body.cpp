#include "automation/plain_text_body.h"

#include <QRegularExpression>

namespace kiv {

// TEMPORARY until the HTML-to-text conversion lands: tags dropped.
BodyLines PlainTextBody(const BodyLines& html)
{
    QString text = html.join(u' ');
    text.replace(QRegularExpression(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return BodyLines::FromText(text);
}

}  // namespace kiv
