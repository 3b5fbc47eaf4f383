/*
 * Takes a stored shortcut apart into separate fields, lets the setters change them, and puts a
 * Clip together again in finishedClip(), which both saveRefusal() and handOver() go through.
 * Attachments arrive by two asynchronous routes, a background copy and a download, which may
 * overlap; each ends in its own finish method, where the attachment limit is applied again. Files
 * made here are listed a second time in m_copies, and what is still there on destruction is
 * discarded, so handOver() has to run before the model goes if the shortcut is to keep its new
 * files.
 */
#include "shortcuts/editor/EditSheetModel.h"

#include "core/CountText.h"
#include "core/LeftoverJournal.h"
#include "core/SessionWork.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace nubo {

namespace {

bool equalsIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString downloadFailedPrefix = QStringLiteral("Download failed: ");

}  // namespace

const QList<QList<EditSheetModel::Token>>& EditSheetModel::tokenRows() {
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const QList<QList<Token>> rows{
        {{QStringLiteral("Date"), QStringLiteral("{{date}}")},
         {QStringLiteral("Time"), QStringLiteral("{{time}}")},
         {QStringLiteral("Weekday"), QStringLiteral("{{weekday}}")},
         {QStringLiteral("World clock"), QStringLiteral("{{worldclock:Asia/Kolkata}}")}},
        {{QStringLiteral("Month"), QStringLiteral("{{month}}")},
         {QStringLiteral("Year"), QStringLiteral("{{year}}")},
         {QStringLiteral("Unix time"), QStringLiteral("{{unix}}")},
         {QStringLiteral("UUID"), QStringLiteral("{{uuid}}")},
         {QStringLiteral("Clipboard"), QStringLiteral("{{clipboard}}")}},
    };
    return rows;
}

QString attachmentFileName(const QString& sourceName) {
    // Whatever a path suggests, only a plain name survives.
    const QString name = HttpClient::safeFileName(sourceName);
    // The fallback is put in before the unique part is added, so a source name that reduces to
    // nothing still yields a usable file name.
    return HttpClient::uniqueFileName(name.isEmpty() ? HttpClient::fallbackName : name);
}

EditSheetModel::EditSheetModel(std::optional<Clip> item, QStringList collections, QString attachmentDirectory,
                               QString defaultGroup, QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_collections(std::move(collections)),
      m_attachmentDirectory(std::move(attachmentDirectory)) {
    // A new shortcut starts with nothing but its collection; the fields below are filled only from
    // an existing one.
    if (!m_item) {
        m_group = defaultGroup;
        return;
    }
    const Clip& clip = *m_item;
    m_key = clip.key;
    // The editor shows a leading slash as a backslash: "/addr" becomes "\addr". Only the first
    // character is touched.
    if (m_key.startsWith(QLatin1Char('/'))) m_key[0] = QLatin1Char('\\');
    m_name = clip.name;
    m_text = clip.text;
    m_webURL = clip.webURL.value_or(QString());
    m_group = clip.group;
    // The primary collection is left out whatever its letter case, since finishedClip() puts it
    // first by itself and it would otherwise be listed twice.
    for (const QString& name : clip.allGroups())
        if (!equalsIgnoringCase(name, clip.group)) m_additionalGroups << name;
    m_files = clip.files;
    m_directMediaPaste = clip.directMediaPaste.value_or(false);
}

// A download still running when the sheet goes is stopped by the client. A
// copy is stopped here (what it made goes once its worker ends): its files
// were only ever this sheet's, as are the finished copies no shortcut holds.
EditSheetModel::~EditSheetModel() {
    // The QPointer is null once the copy has ended or been deleted elsewhere, so this never
    // deletes it twice.
    delete m_copy.data();
    AttachmentCopy::discard(m_copies, m_copiesJournal);
}

// Like the other setters, stays silent when the value is already the one held, so a field that
// writes back what changed() made it show does not start an endless round.
void EditSheetModel::setKey(const QString& key) {
    if (key == m_key) return;
    m_key = key;
    emit changed();
}

void EditSheetModel::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit changed();
}

void EditSheetModel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    emit changed();
}

void EditSheetModel::setWebURL(const QString& url) {
    if (url == m_webURL) return;
    m_webURL = url;
    emit changed();
}

void EditSheetModel::setGroup(const QString& group) {
    if (group == m_group) return;
    m_group = group;
    m_additionalGroups.removeAll(group);
    emit changed();
}

void EditSheetModel::setAdditionalGroup(const QString& name, bool chosen) {
    const bool present = m_additionalGroups.contains(name);
    // Choosing a name already present does nothing, which keeps each name in the list once. Names
    // are matched by exact spelling here.
    if (chosen == present) return;
    if (chosen)
        m_additionalGroups << name;
    else
        m_additionalGroups.removeAll(name);
    emit changed();
}

void EditSheetModel::clearAdditionalGroups() {
    if (m_additionalGroups.isEmpty()) return;
    m_additionalGroups.clear();
    emit changed();
}

void EditSheetModel::setDirectMediaPaste(bool on) {
    if (on == m_directMediaPaste) return;
    m_directMediaPaste = on;
    emit changed();
}

void EditSheetModel::setMediaURL(const QString& url) {
    if (url == m_mediaURL) return;
    m_mediaURL = url;
    emit changed();
}

QString EditSheetModel::title() const {
    return m_item ? QStringLiteral("Edit shortcut") : QStringLiteral("New shortcut");
}

// Goes by the stored shortcut and not by the edited text, so the field does not vanish while the
// user is emptying it.
bool EditSheetModel::showsWebURL() const { return m_item && m_item->webURL.has_value(); }

QString EditSheetModel::collectionCaption() const {
    return m_group.isEmpty() ? QStringLiteral("No collection selected? This shortcut will be saved in Imported only.")
                             : QStringLiteral("Also assign it to more collections if needed.");
}

QString EditSheetModel::dropdownTitle() const {
    if (m_additionalGroups.isEmpty()) return QStringLiteral("Also in collections (optional)");
    return QStringLiteral("Also in ") + countText(m_additionalGroups.size(), QStringLiteral("more collection"));
}

QStringList EditSheetModel::dropdownOptions() const {
    QStringList options;
    for (const QString& name : m_collections)
        if (!equalsIgnoringCase(name, m_group)) options << name;
    return options;
}

QString EditSheetModel::attachmentCounter() const { return QStringLiteral("%1/%2").arg(m_files.size()).arg(maxAttachments); }

bool EditSheetModel::canSave() const {
    // A lone trigger character (or one with only a type suffix) could never be typed.
    const QString bare = withoutTriggerCharacters(m_key.trimmed());
    // Saving mid-copy would store the shortcut without the files still on their way.
    return bare.size() > typeSuffixLength(bare) && (!m_text.trimmed().isEmpty() || !m_files.isEmpty()) &&
           !copyingFiles();
}

// A running download does not block attaching, so the list can fill up before it lands;
// finishDownload() and finishCopy() therefore count the places again.
bool EditSheetModel::canAttach() const { return m_files.size() < maxAttachments && !copyingFiles(); }

bool EditSheetModel::canDownload() const { return !m_mediaURL.isEmpty() && canAttach() && !m_downloadingURL; }

void EditSheetModel::insertToken(const QString& token) {
    // Only a space counts as a separator. "Hi" with {{date}} becomes "Hi {{date}} ", and {{time}}
    // after that adds no second space in between.
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char(' '))) m_text += QLatin1Char(' ');
    m_text += token + QLatin1Char(' ');
    emit changed();
}

void EditSheetModel::addFiles(const QStringList& paths) {
    if (copyingFiles()) return;
    // With 8 files attached and 5 picked, the first 2 are taken. The floor of zero matters for a
    // shortcut that already holds more than the limit: with 11 files the difference is -1, which
    // mid() would read as "all the rest".
    const qsizetype room = std::max<qsizetype>(0, maxAttachments - m_files.size());
    QList<AttachmentCopy::Item> items = AttachmentCopy::into(m_attachmentDirectory, paths.mid(0, room), attachmentFileName);
    if (items.isEmpty()) return;
    auto* copy = new AttachmentCopy(this);
    m_copy = copy;
    connect(copy, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
        m_mediaNotice = QStringLiteral("Attaching files: ") + AttachmentCopy::progressText(done, total);
        emit changed();
    });
    connect(copy, &AttachmentCopy::finished, this, [this, copy](const AttachmentCopy::Outcome& outcome) {
        copy->deleteLater();   // its own signal is still being delivered
        // Cleared before finishCopy() emits changed(), so that copyingFiles() is already false
        // when listeners ask canSave() and canAttach() again.
        m_copy = nullptr;
        finishCopy(outcome);
    });
    // Its files are only ever this sheet's: the session holds the copy so that
    // a sign-out reaches it, and the sheet's going stops it (the destructor).
    if (m_work)
        m_work->add(copy, [this] {
            stopCopy();
            return copySignedOutNotice;
        });
    // Started last, when m_copy, both connections and the session's hold are in place, so no
    // signal or sign-out can miss it.
    copy->start(std::move(items), m_copiesJournal);
}

void EditSheetModel::stopCopy() {
    // Deleting the copy also empties m_copy, so saving and attaching are no longer held back by it
    // when changed() goes out. The file list stays as it was, since copies join it only in
    // finishCopy().
    delete m_copy.data();   // what it made goes once its worker ends
    m_mediaNotice.clear();
    emit changed();
}

void EditSheetModel::finishCopy(const AttachmentCopy::Outcome& outcome) {
    // A download that landed meanwhile may have taken the last places.
    const qsizetype room = std::max<qsizetype>(0, maxAttachments - m_files.size());
    // Suppose 8 files were attached, 2 are copied, and a download made it 9 meanwhile: room is 1,
    // so the first copy is kept and the second discarded. Kept copies also enter m_copies, which
    // makes them this sheet's to remove until handOver().
    m_files << outcome.copied.mid(0, room);
    m_copies << outcome.copied.mid(0, room);
    AttachmentCopy::discard(outcome.copied.mid(room), m_copiesJournal);
    if (outcome.failure)
        m_mediaNotice = outcome.failure->message;
    else if (outcome.copied.size() > room)
        m_mediaNotice = QStringLiteral("This shortcut already has %1 attachments.").arg(maxAttachments);
    else
        m_mediaNotice.clear();
    emit changed();
}

void EditSheetModel::removeFile(const QString& path) {
    // m_copies is left alone, so a copy made here and then removed from the list is still
    // discarded by the destructor.
    if (m_files.removeAll(path) > 0) emit changed();
}

void EditSheetModel::downloadMediaURL() {
    // Strict parsing leaves a malformed address invalid instead of repairing it. An address turned
    // away here ends with the notice alone: downloadFinished() is not emitted.
    const QUrl url(m_mediaURL, QUrl::StrictMode);
    if (!HttpClient::isWebAddress(url)) {
        m_mediaNotice = QStringLiteral("Enter a valid http or https URL.");
        emit changed();
        return;
    }
    // The flag is set before the request goes out, so canDownload() is false from the first
    // changed() until endDownload() clears it.
    m_downloadingURL = true;
    m_mediaNotice = QStringLiteral("Downloading media into Nubo…");
    emit changed();
    HttpClient::shared().download(url, m_attachmentDirectory, m_policy, this,
                                  [this](const DownloadResult& result) { finishDownload(result); });
}

void EditSheetModel::finishDownload(const DownloadResult& result) {
    if (!result.ok()) {
        if (result.failure->code == HttpClient::tooLargeCode)
            return endDownload(QStringLiteral("That file is over the 500 MB limit."));
        // An error page is never an attachment.
        if (result.failure->code == HttpClient::badStatusCode && result.status > 0)
            return endDownload(downloadFailedPrefix + QStringLiteral("HTTP ") + QString::number(result.status));
        return endDownload(downloadFailedPrefix + result.failure->message);
    }
    // Files picked meanwhile may have filled the list; the limit still holds.
    if (m_files.size() >= maxAttachments) {
        // No journal is passed because the file is noted there only after it has been accepted,
        // further down.
        AttachmentCopy::discard({result.path});
        return endDownload(downloadFailedPrefix + QStringLiteral("this shortcut already has %1 attachments.").arg(maxAttachments));
    }
    m_files << result.path;
    m_copies << result.path;
    LeftoverJournal(m_copiesJournal).noteLater({result.path});
    // Cleared on success only; after a failure the address stays in the field for another try.
    m_mediaURL.clear();
    endDownload(QStringLiteral("Downloaded and attached: ") + isolatedText(result.name));
}

// Each outcome of a started download ends here. The flag falls before changed(), so listeners see
// the final state, and downloadFinished() comes last.
void EditSheetModel::endDownload(const QString& notice) {
    m_downloadingURL = false;
    m_mediaNotice = notice;
    emit changed();
    emit downloadFinished();
}

// Checks the shortcut as it would be stored, with its code already passed through
// collectionTrigger(), not the raw text of the key field.
QString EditSheetModel::saveRefusal() const { return shortcutSaveRefusal(finishedClip(), m_storedClips); }

QString shortcutSaveRefusal(const Clip& clip, const QList<Clip>& stored) {
    bool keepsItsCode = false;
    bool unchanged = false;
    bool taken = false;
    for (const Clip& other : stored) {
        // Two comparisons with different strictness: sameCode ignores letter case, while unchanged
        // below needs the exact spelling. Changing only the case of the shortcut's own code thus
        // keeps it clear of the "already exists" refusal, but it must be typable again.
        const bool sameCode = other.key.compare(clip.key, Qt::CaseInsensitive) == 0;
        if (other.id == clip.id) {
            keepsItsCode = sameCode;
            unchanged = other.key == clip.key;
        } else {
            taken = taken || sameCode;
        }
    }
    // A code left as stored saves as it is: a builder command may make one from a
    // typed value with a space, and refusing it would leave the rest unchangeable.
    if (const QString why = untypableCodeReason(clip.key); !why.isEmpty() && !unchanged)
        return QStringLiteral("That code cannot be typed: it ") + why + QStringLiteral(". Change the code first.");
    // If "\addr" and "\Addr" are both stored, either can still be edited under its own code,
    // though the other one makes it taken. A third shortcut asking for "\ADDR" is refused.
    if (taken && !keepsItsCode)
        return QStringLiteral("That shortcut already exists. Change the code or remove the old shortcut first.");
    return {};
}

Clip EditSheetModel::handOver() {
    Clip clip = finishedClip();
    // Only copies the finished shortcut names leave the list; those the user took out again stay
    // and go with the sheet.
    m_copies.removeIf([&](const QString& copy) { return clip.files.contains(copy); });
    return clip;
}

Clip EditSheetModel::finishedClip() const {
    const QString primary = m_group.isEmpty() ? importedCollection : m_group;
    // The primary comes first and the others follow in the order of m_collections, not in the
    // order chosen: with Home, Work, Mail as collections and Work as primary, choosing Mail and
    // then Home gives Work, Home, Mail. A chosen name that is not among m_collections is dropped.
    QStringList groups{primary};
    for (const QString& name : m_collections)
        if (m_additionalGroups.contains(name)) groups << name;

    Clip clip;
    // Keeping the id lets shortcutSaveRefusal() tell the shortcut's own stored entry from another
    // that has the same code.
    if (m_item) clip.id = m_item->id;
    clip.key = collectionTrigger(m_key, primary);
    // Needs clip.key to be set already, since a blank name is replaced by the finished code.
    clip.name = m_name.trimmed().isEmpty() ? clip.key : m_name.trimmed();
    clip.text = m_text;
    clip.group = primary;
    clip.files = m_files;
    clip.directMediaPaste = m_directMediaPaste;
    // A list holding just the primary is stored as no list at all, as clip.group already says it.
    clip.groups = groups.size() >= 2 ? std::optional<QStringList>(groups) : std::nullopt;
    // The sheet has no field for the application values, so they are carried over from the stored
    // shortcut; otherwise an edit would lose them.
    clip.appBundleIdentifier = m_item ? m_item->appBundleIdentifier : std::nullopt;
    clip.appPath = m_item ? m_item->appPath : std::nullopt;
    clip.isMathResult = std::nullopt;
    clip.webURL = !m_webURL.isEmpty() ? std::optional<QString>(m_webURL) : (m_item ? m_item->webURL : std::nullopt);
    clip.defaultMediaArticle = m_item ? m_item->defaultMediaArticle : std::nullopt;
    return clip;
}

}  // namespace nubo
