#pragma once

#include "mime/message.h"
#include "mime/transfer_encoding.h"

#include <QByteArray>

namespace kiv {

class LineReader;

// Multiparts nested deeper than this are kept raw, as one attachment.
constexpr int kMaxMultipartDepth = 32;
// Parts decoded per message; the rest of the message is kept as sent, in one attachment.
constexpr qsizetype kMaxDecodedParts = 1000;
// Bytes of header lines kept per header block (of the message or of a part).
constexpr qsizetype kMaxHeaderBlockBytes = 128 * 1024;

// Collects the lines of one header block, up to kMaxHeaderBlockBytes; once a line does not
// fit, it and every later line are dropped (a continuation must not join another header).
struct HeaderCollector {
    qsizetype bytes = 0;
    bool dropped = false;
    void Add(TmsHeaders& headers, QByteArrayView line);
};

// Turns raw mail into a message: the header lines, the main text in Body, every other part
// in Attachments with its decoded bytes. It never rejects a message: a structure it cannot
// read ends in an explanation in Body and the raw input as the attachment "original.eml".
// Multiparts are read in one pass over the lines, with a stack of the multiparts still open:
// a boundary line belongs to the innermost open multipart whose boundary it matches.
class TmsMessageDecoder {
public:
    TmsMessageDecoder(QByteArray raw, TmsMessage& message);
    void Execute();

private:
    struct Part {
        TmsHeaders headers;
        QByteArrayView body;
    };
    // A multipart whose parts are being read.
    struct OpenMultipart {
        QByteArray delimiter;  // "--" + boundary
        Part opening;          // the part that opened it; its body runs from here on
        int depth = 0;
        bool altNames = false;
        bool digest = false;
        qsizetype parts = 0;
    };
    // The part being read: its headers, then its body up to the next boundary line.
    struct ReadingPart {
        bool active = false;
        bool inHeaders = false;
        HeaderCollector collector;
        qsizetype bodyStart = 0;
        int depth = 0;
        bool altNames = false;
        bool topLevel = false;  // the first part of the message's own multipart
        bool inDigest = false;
        QString rawWhy;  // set when the part is kept raw
        Part part;
    };

    void DecodeMime(QByteArrayView body);
    void DecodeMultipartBody(QByteArrayView body, const QString& contentType);
    bool OnBoundaryLine(qsizetype level, bool close, qsizetype lineStart, qsizetype lineEnd);
    void BeginPart(OpenMultipart& level, qsizetype headerStart);
    void EndHeaders(qsizetype bodyStart);
    void EndPart(qsizetype end, bool atBoundary);
    void PopLevel(qsizetype end, bool closed);
    std::pair<qsizetype, bool> MatchBoundary(QByteArrayView line) const;
    void DecodePart(const Part& part, bool altNames, bool topLevel, bool inDigest);
    void TakeBody(const Part& part, const QString& mediaType);
    void AddAttachment(const Part& part, const QString& mediaType, bool altNames);
    void KeepRawPart(const Part& part, const QString& name, const QString& why);
    void KeepRest(const QString& name, QByteArray data);
    void DecodeSingleAttachment(QByteArrayView body, const QString& contentType);
    void DecodeText(QByteArrayView body, const QString& contentType);
    void DecodePlain(QByteArrayView body);
    void DecodeUUBlock(LineReader& reader, QByteArrayView beginLine);
    void SetBodyText(QByteArrayView bytes, const QString& charset);
    void StoreError(const QString& text);
    void NoteDroppedHeaders();
    QString NextGeneratedName(bool altNames) const;

    QByteArray raw_;
    TmsMessage& message_;
    TmsHeaders headers_;
    bool bodyTaken_ = false;
    QString onlyPartType_;  // the type of the body when it came from the first top-level part
    QByteArrayView multipartBody_;
    QList<OpenMultipart> levels_;
    ReadingPart reading_;
};

// Splits a block into its header lines and the rest (after the line that ends the header
// block). Keeps at most kMaxHeaderBlockBytes of header lines; false when it dropped some.
bool SplitHeaderBlock(QByteArrayView data, TmsHeaders& headers, QByteArrayView& rest);

}  // namespace kiv
