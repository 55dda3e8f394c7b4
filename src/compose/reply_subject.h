#pragma once

#include <QString>

namespace kiv {

// The subject of a reply: "Re: Your mail" for an empty subject; "Re[n]:" counted up to
// "Re[n+1]:"; a subject that begins with "Re:" (any case) as it is; else "Re: " in front.
QString ReplySubject(const QString& subject);

// The subject of a forward: "Forwarded message" for an empty subject; a subject that
// begins with "Fwd:" (any case) trimmed; else "Fwd: " and the trimmed subject.
QString ForwardSubject(const QString& subject);

}  // namespace kiv
