#include "app/tray_animation.h"

namespace kiv {
namespace {

constexpr int kCheckPictures = 6;
constexpr int kNewMailPictures = 4;

}  // namespace

TrayFrame TrayAnimation::Start(Kind kind)
{
    kind_ = kind;
    counter_ = 0;
    return Frame();
}

TrayFrame TrayAnimation::Step()
{
    // Twelve is a whole number of rounds of either picture set.
    if (kind_ != Kind::None)
        counter_ = (counter_ + 1) % (kCheckPictures * kNewMailPictures / 2);
    return Frame();
}

int TrayAnimation::intervalMs() const
{
    switch (kind_) {
    case Kind::CheckMail:
    case Kind::SendMail:
        return 100;
    case Kind::NewMail:
        return 200;
    case Kind::None:
        break;
    }
    return 0;
}

TrayFrame TrayAnimation::Frame() const
{
    switch (kind_) {
    case Kind::CheckMail:
        return {TrayFrame::Set::Check, 1 + counter_ % kCheckPictures};
    case Kind::SendMail:
        // Sending runs backwards: counter 0 gives picture 6, counter 5 gives 1, and counter 6
        // gives 6 again.
        return {TrayFrame::Set::Check, kCheckPictures - counter_ % kCheckPictures};
    case Kind::NewMail:
        return {TrayFrame::Set::NewMail, 1 + counter_ % kNewMailPictures};
    case Kind::None:
        break;
    }
    return {};
}

}  // namespace kiv
