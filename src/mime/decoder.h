#pragma once

#include "mime/message.h"
#include "mime/transfer_encoding.h"

#include <QByteArray>

namespace kiv {

class LineReader;

// Multiparts nested deeper than this are kept raw, as one attachment.
constexpr int kMaxMultipartDepth = 32;

// Turns raw mail into a message: the header lines, the main text in Body, every other part
// in Attachments with its decoded bytes. It never rejects a message: a structure it cannot
// read ends in an explanation in Body and the raw input as the attachment "original.eml".
class TmsMessageDecoder {
public:
    TmsMessageDecoder(QByteArray raw, TmsMessage& message);
    void Execute();

private:
    struct Part {
        TmsHeaders headers;
        QByteArrayView body;
    };

    void DecodeMime(QByteArrayView body);
    void DecodeMultipart(QByteArrayView body, const QString& contentType, int depth, bool altNames);
    void DecodeParts(const QList<QByteArrayView>& parts, int depth, bool altNames, bool onlyPart);
    bool SplitMultipart(QByteArrayView body, const QString& contentType, QList<QByteArrayView>& parts);
    void DecodePart(const Part& part, int depth, bool altNames, bool onlyPart);
    void TakeBody(const Part& part, const QString& mediaType);
    void AddAttachment(const Part& part, const QString& mediaType, bool altNames);
    void KeepRawPart(const Part& part, const QString& name, const QString& why);
    void DecodeSingleAttachment(QByteArrayView body, const QString& contentType);
    void DecodeText(QByteArrayView body, const QString& contentType);
    void DecodePlain(QByteArrayView body);
    void DecodeUUBlock(LineReader& reader, QByteArrayView beginLine);
    void SetBodyText(const QByteArray& bytes, const QString& charset);
    void StoreError(const QString& text);
    QString NextGeneratedName(bool altNames) const;

    QByteArray raw_;
    TmsMessage& message_;
    TmsHeaders headers_;
    bool bodyTaken_ = false;
};

// Splits a block into its header lines and the rest (after the empty line).
void SplitHeaderBlock(QByteArrayView data, TmsHeaders& headers, QByteArrayView& rest);

}  // namespace kiv
