#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "common/date_time_text.h"
#include "common/file_writes.h"
#include "mime/message.h"
#include "net/pop_client.h"
#include "transfer/check_host.h"
#include "transfer/check_stop.h"
#include "transfer/los_file.h"
#include "transfer/stored_batch.h"

namespace kiv {

struct CheckRunSettings {
    int timeOutSeconds = 60;  // [Program] TimeOut; 0 or less keeps the client's own
    // [Program] TimeSlice: the download pauses now and then to leave the processor to others.
    // Off, it runs at full speed; the worker's low priority already keeps the desktop first.
    bool timeSlice = false;
    DateTimeText::Order dateOrder = DateTimeText::Order::MonthDayYear;
    // Puts one file of stored messages on the device; runs on the worker, before the
    // messages are deleted on the server.
    StoredBatch::Flush flush = [](const QString& path, QString* error) { return FlushFileData(path, error); };
    // Stored messages are flushed together once this many of them, or of their bytes, wait;
    // and at the end of the dialogue.
    int flushEveryMessages = 250;
    qint64 flushEveryBytes = qint64{32} << 20;
};

// One account's mail check: the POP3 dialogue, the decisions message by message, and the
// run log. It runs on the thread that calls Execute (the client is made there); all else
// goes through the host.
class CheckRun {
public:
    CheckRun(CheckHost& host, std::shared_ptr<CheckStop> stop, CheckRunSettings settings);
    void Execute();

private:
    struct Decision {
        bool download = true;
        bool remove = true;
    };

    bool PrepareAccount();
    bool AskMissingPassword();
    void SetUpClient();
    void Login();
    void LogCount();
    void Examine(int index);
    bool FetchHeaders(int number);
    QString Identity();
    void ApplyLeaveRules(const QString& id, Decision& decision);
    bool AgedOut(const QString& date) const;
    void ApplyAddressRules(Decision& decision);
    QString MessageStatus(int number) const;
    void Download(int number, const QString& id, Decision& decision);
    bool Retrieve(int number, QIODevice& target, Decision& decision);
    bool Decode(int number, QIODevice& raw, TmsMessage& message, Decision& decision);
    void Store(int number, TmsMessage& message, const LosRecord& record, bool partial, Decision& decision);
    std::optional<ProcessOutcome> ProcessWhenFree(TmsMessage& message);
    void NotSaved(int number);
    void FlushStored();
    void Delete(int number, const QString& id);
    void LogOff();
    void End();

    bool Progress();
    bool Canceled();
    bool Go();
    void Fail(const QString& doing, int number, const QString& error);
    void FailedStep(const QString& doing, int number, const QString& error);
    void OnTransfer(qint64 byteCount);
    void Item(const QString& text);

    CheckHost& host_;
    std::shared_ptr<CheckStop> stop_;
    CheckRunSettings settings_;
    Account account_;
    QString losKey_;
    QStringList los_;
    bool haveRecords_ = false;
    std::unique_ptr<TmsPOPClient> client_;
    TmsMessage headers_;
    QByteArray rawHeaders_;
    bool haveHeaders_ = false;

    bool stillActive_ = true;
    bool canceled_ = false;
    bool errorSeen_ = false;
    bool risky_ = false;
    QString caption_;
    QString status_;
    int percent_ = 0;
    QString pending_;
    QStringList log_;
    int downloaded_ = 0;
    int deleted_ = 0;
    qint64 deletedOctets_ = 0;
    qint64 octetsSeen_ = 0;
    StoredBatch stored_;
};

}  // namespace kiv
