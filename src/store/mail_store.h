#pragma once

#include "store/compressor.h"
#include "store/held_counts.h"
#include "store/index_file.h"
#include "store/mailbox_location.h"
#include "store/store_settings.h"
#include "store/message_cipher.h"
#include "store/store_ui.h"
#include "store/stored_form.h"

#include <QList>
#include <QObject>
#include <optional>

namespace kiv {

struct StoreOptions {
    bool tag = false;                 // highlight the mailbox in the tree as having new mail
    bool useAccountPassword = false;  // encrypt with the account's password
    bool hasAttachments = false;
    bool fallbackToIn = true;         // when the mailbox cannot be written, store into In
    bool holdCounts = false;          // count in memory until ReleaseHeldCounts (many messages in a row)
};

struct StoreResult {
    bool ok = false;
    QString mailbox;            // where the message went
    QString file;               // the mailbox file it was appended to (not yet flushed)
    bool fellBackToIn = false;  // the named mailbox could not be written
    qint64 offset = 0;
    qint64 length = 0;
    QString error;
};

// The mail store: owns the one open mailbox and its index, stores messages into any
// mailbox, and carries out the operations on the messages of the open mailbox. Rows are
// positions in entries(). The message list and the mailbox tree are views of it: they
// follow its signals.
class MailStore : public QObject {
    Q_OBJECT

public:
    explicit MailStore(StoreSettings settings, StoreUi* ui = nullptr, QObject* parent = nullptr);
    ~MailStore() override;

    void SetSettings(const StoreSettings& settings);
    const StoreSettings& settings() const { return settings_; }
    void SetCipher(MessageCipher* cipher) { cipher_ = cipher; }
    void SetHeaderDecoder(HeaderDecoder decoder);

    std::optional<MailboxLocation> Locate(const QString& name) const;

    // Opens a mailbox, asking its password when it is protected and `checkProtection` is
    // set. The mailbox open before is saved (and compressed when due) first.
    bool Open(const QString& name, bool checkProtection = true);
    // Saves the open index and compresses the mailbox when enough has been deleted.
    void Close();
    bool SaveIndex();

    bool isOpen() const { return open_.has_value(); }
    QString openName() const { return open_ ? open_->name() : QString(); }
    const IndexEntries& entries() const { return index_.items; }
    int messageCounter() const { return index_.counter; }
    bool compressDue() const;
    bool indexStale() const { return stale_; }

    // Appends a message text to a mailbox, keeping its index and counts up to date. When
    // the mailbox cannot be written, the message goes to In and the result says so.
    StoreResult StoreMessage(const QByteArray& messageText, const QString& mailbox, const StoreOptions& options = {});

    // Writes the counts held by stores with `holdCounts`. Every other operation does so
    // first, so that it finds the mailbox files as they would be without holding.
    void ReleaseHeldCounts();

    // The stored bytes of a listed message, separator line included.
    std::optional<QByteArray> ReadMessage(int row);

    void ToggleUnread(const QList<int>& rows, bool unread);
    void MarkShownRead(int row);
    void SetMark(const QList<int>& rows, int mark);
    bool CopyMessages(const QList<int>& rows, const QString& target);
    bool MoveMessages(const QList<int>& rows, const QString& target);
    bool DeleteMessages(const QList<int>& rows, bool toTrash, bool offerAttachments);
    // "Compress Mailbox": save, compress and reopen the open mailbox.
    bool CompressOpen();
    bool EmptyTrash();

Q_SIGNALS:
    void mailboxOpened(const QString& name);
    void mailboxClosed();
    void entriesReset();
    void entryAdded(int row);
    void entriesChanged(const QList<int>& rows);
    void entriesRemoved(const QList<int>& rows);  // rows as they were, ascending
    void countsChanged(const QString& name, int total, int unread);  // unread -1: not recounted
    void mailboxTagged(const QString& name);
    void statusText(const QString& text);
    void queryDelAttachChanged(bool on);

    // Added for the mailbox tree.
public:
    // Closes the open mailbox without saving or compressing it, as its files are about to
    // be deleted.
    void CloseForRemoval();

    // The message list's own commands.
public:
    void SetTagged(const QList<int>& rows, bool tagged);
    // Drops the replied, forwarded and bounced state from the icons (encrypted ones stay).
    void ResetStatusIcons(const QList<int>& rows);
    // A row was replied to ('W'), forwarded ('F') or bounced ('B'): its icon says so
    // (encrypted ones stay).
    void UpdateIndexIcons(int row, char letter);
    // Puts the entries in a new order, the one SaveIndex then writes: row i takes the entry
    // of row order[i]. False, and nothing changes, unless `order` names every row once.
    bool ReorderEntries(const std::vector<int>& order);
    // The stored bytes of a listed message with the status and marking of its entry, as a
    // copy into another mailbox stores them.
    std::optional<QByteArray> ReadMessageWithState(int row);

Q_SIGNALS:
    void entriesReordered();

private:
    bool StoreInto(const MailboxLocation& box, const StoredForm& form, const StoreOptions& options,
                   StoreResult& result);
    bool LoadOrRebuild();
    bool Rebuild();
    void ResetIndex();
    void UpdateCounts();
    void AddStoredEntry(const MailboxLocation& box, const QByteArray& bytes, const StoreResult& stored,
                        bool hasAttachments);
    bool CopyOne(const IndexItem& item, const QString& target);
    void OfferAttachmentDeletion(const IndexItem& item);
    void RemoveRows(const QList<int>& rows);
    void CloseWithoutSaving();
    IndexFormat Format() const;
    void Report(const QString& text);
    StoreProgress Progress(const QString& text) const;

    StoreSettings settings_;
    StoreUi* ui_;
    MessageCipher* cipher_ = nullptr;
    HeaderDecoder decoder_ = HeaderDecoder::Default();
    std::optional<MailboxLocation> open_;
    MailboxIndex index_;
    int deletedSinceCompression_ = 0;
    bool stale_ = false;
    HeldCounts held_;

    // Work on a mailbox by its name, whether it is the open one or not.
public:
    // Adds the numbers to the mailbox's deletion list and compresses it, so that those
    // messages and the ones marked deleted before go. The open mailbox is saved first and
    // opened again after; the counts of any other one are set anew.
    CompressResult CompressMailboxNamed(const QString& name, const std::vector<int>& remove = {});

private:
    void RecountClosedMailbox(const MailboxLocation& box);
};

}  // namespace kiv
