/*
 * Sorts collections and apps into categories and picks their symbols, accent colors and icons from
 * their names, using fixed tables. Names are compared without regard to case: some lookups need
 * the whole name, while the category and app icon guesses accept a keyword anywhere in the text. A
 * collection's category is settled in steps: a built-in name first, then the category in its
 * definition, then a keyword guess. The tables are function-local statics, built on first use and
 * returned by reference. The order of several of them decides results, so moving or inserting
 * entries can change what existing names get.
 */
#include "core/BuiltInCollections.h"

#include "core/CollectionDefinition.h"
#include "core/Defaults.h"

#include <QHash>

#include <array>
#include <cstdint>
#include <utility>

namespace nubo {

namespace {

const QString systemGenerated = QStringLiteral("System generated");
const QString fallbackCategory = QStringLiteral("Utilities");
// The Defaults key under which the user's own categories are stored as a string list; another
// spelling would lose sight of those already saved.
const QString customCategoriesKey = QStringLiteral("wexaCustomCollectionCategories");

// Compares whole entries, ignoring case but not spaces: "work" matches "Work", " Work" does not.
bool containsIgnoringCase(const QStringList& list, const QString& name) {
    for (const QString& entry : list)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// One category and the words that lead to it. Keywords must be lower case, because the text
// searched has been lowered and the search itself is case-sensitive.
struct KeywordRow {
    QString category;
    QStringList keywords;
};

// Tried in order, keywords within a row too: the first hit wins wherever it stands.
const QList<KeywordRow>& categoryKeywords() {
    // Row order settles overlaps: "purchase order" reaches Finance & Billing before the plain
    // "order" of Operations, and "offer letter" reaches HR & People before the "letter" of
    // Productivity. Each category here is spelled as in wexaCollectionCategories().
    static const QList<KeywordRow> rows = {
        {QStringLiteral("Finance & Billing"),
         {"invoice", "bill", "payment", "receipt", "expense", "tax", "account", "purchase order", "payroll", "budget"}},
        {QStringLiteral("Sales & CRM"),
         {"customer", "client", "sales", "lead", "quote", "quotation", "proposal", "vendor", "supplier"}},
        {QStringLiteral("HR & People"),
         {"employee", "candidate", "appointment", "offer letter", "recruit", "people", "staff", "onboard"}},
        {QStringLiteral("Legal & Agreements"), {"agreement", "contract", "nda", "legal", "policy", "compliance"}},
        {QStringLiteral("Marketing"), {"marketing", "campaign", "social", "seo", "brand", "content plan"}},
        {QStringLiteral("Creative & Media"), {"image", "photo", "video", "audio", "media", "gif", "design", "creative"}},
        {QStringLiteral("Operations"), {"inventory", "order", "delivery", "project", "task", "operations", "workflow"}},
        {QStringLiteral("Productivity"), {"writing", "letter", "email", "note", "summary", "document", "report"}},
        {QStringLiteral("Collections & Data"),
         {"collection builder", "collection", "directory", "catalog", "database", "contacts", "products", "services"}},
    };
    return rows;
}

// Keys are lower case because collectionSymbol() lowers the name before its exact lookup. Each
// built-in collection has a key here; one added without a key would get the plain folder.
const QHash<QString, QString>& symbolTable() {
    static const QHash<QString, QString> table = {
        {"applications", "app.dashed"},
        {"ai engines", "sparkles"},
        {"websites & urls", "globe"},
        {"media files", "photo.on.rectangle.angled"},
        {"sound & media", "photo.on.rectangle.angled"},
        {"emoticons", "face.smiling"},
        {"gifs", "play.rectangle"},
        {"invoices", "doc.text.fill"},
        {"customers", "person.2.fill"},
        {"products", "shippingbox.fill"},
        {"ai utilities", "wand.and.stars"},
        {"personal", "person.crop.circle"},
        {"work", "briefcase.fill"},
        {"writing", "pencil.and.outline"},
        {"live & dynamic", "waveform.path"},
        {"imported", "square.and.arrow.down"},
    };
    return table;
}

}  // namespace

// The position of a name picks its color in collectionAccent(), so a name inserted in the middle
// shifts the colors of those after it.
const QStringList& builtInCollections() {
    static const QStringList names = {
        "Applications", "AI Engines", "Websites & URLs", "Media files", "Emoticons", "GIFs",
        "Invoices", "Customers", "Products", "AI Utilities", "Personal", "Work",
        "Writing", "Live & dynamic", "Sound & media", "Imported",
    };
    return names;
}

// These come first, in this order, in allCollectionCategories(), and a stored category that equals
// one of them is not listed again. The names that collectionCategory() assigns by itself, "System
// generated" and "Utilities" among them, must stay in this list.
const QStringList& wexaCollectionCategories() {
    static const QStringList categories = {
        "System generated", "Finance & Billing", "Sales & CRM", "HR & People", "Legal & Agreements",
        "Marketing", "Creative & Media", "Operations", "Productivity", "Collections & Data",
        "Utilities", "Personal", "Work", "Other",
    };
    return categories;
}

const QStringList& recordLikeCollections() {
    static const QStringList names = {
        "companies", "customers", "products", "vendors", "employees",
        "contacts", "services", "candidates", "roles", "suppliers",
    };
    return names;
}

bool isRecordLikeCollection(const QString& name) {
    // The list is lower case and the match is on the whole name: "Customers" is record-like,
    // "Customer" and "My customers" are not.
    return recordLikeCollections().contains(name.toLower());
}

// automaticAppIcon() takes an index from 0 to 99 into this list, which holds exactly 100 symbols.
// Fewer would let at() run past the end, and reordering would change the icons of apps that have
// no keyword in their name.
const QStringList& wexaAppIconSymbols() {
    static const QStringList symbols = {
        "sparkles", "wand.and.stars", "bolt.fill", "doc.text.fill", "doc.richtext.fill",
        "doc.plaintext", "doc.on.doc.fill", "folder.fill", "square.stack.3d.up.fill", "shippingbox.fill",
        "cube.fill", "cube.transparent.fill", "tray.full.fill", "archivebox.fill", "paperplane.fill",
        "envelope.fill", "message.fill", "bubble.left.and.bubble.right.fill", "phone.fill", "video.fill",
        "photo.fill", "photo.on.rectangle.angled", "camera.fill", "camera.macro", "play.rectangle.fill",
        "film.fill", "music.note", "waveform", "headphones", "mic.fill",
        "globe", "network", "link", "link.circle.fill", "browser",
        "safari.fill", "magnifyingglass", "chart.bar.fill", "chart.pie.fill", "chart.line.uptrend.xyaxis",
        "dollarsign.circle.fill", "banknote.fill", "creditcard.fill", "percent", "calculator.fill",
        "receipt.fill", "cart.fill", "bag.fill", "tag.fill", "gift.fill",
        "person.fill", "person.2.fill", "person.crop.circle.fill", "person.badge.plus", "building.2.fill",
        "briefcase.fill", "calendar", "calendar.badge.clock", "clock.fill", "checkmark.circle.fill",
        "list.bullet.rectangle.fill", "checklist", "text.alignleft", "text.quote", "pencil.and.outline",
        "highlighter", "signature", "doc.badge.gearshape.fill", "hammer.fill", "wrench.and.screwdriver.fill",
        "gearshape.fill", "slider.horizontal.3", "lightbulb.fill", "brain.head.profile", "cpu.fill",
        "server.rack", "lock.fill", "key.fill", "shield.fill", "heart.fill",
        "star.fill", "crown.fill", "flag.fill", "location.fill", "map.fill",
        "airplane", "car.fill", "truck.box.fill", "fork.knife", "cup.and.saucer.fill",
        "cross.case.fill", "graduationcap.fill", "book.closed.fill", "book.fill", "newspaper.fill",
        "sun.max.fill", "moon.stars.fill", "leaf.fill", "globe.americas.fill", "party.popper.fill",
    };
    return symbols;
}

QString suggestedWexaCategory(const QString& name, const QString& context) {
    // The space keeps the last word of the name apart from the first of the context, yet lets a
    // two-word keyword span both: "Purchase" with the context "order list" contains "purchase
    // order".
    const QString text = (name + u' ' + context).toLower();
    for (const KeywordRow& row : categoryKeywords())
        for (const QString& keyword : row.keywords)
            if (text.contains(keyword)) return row.category;
    return fallbackCategory;
}

QStringList allCollectionCategories() {
    return allCollectionCategories(Defaults::shared());
}

// Built-in categories come first, then the stored ones in their stored order. A stored "finance &
// billing" is dropped as a repeat of the built-in one; with nothing stored, the result is the
// built-in list alone.
QStringList allCollectionCategories(const Defaults& defaults) {
    QStringList result = wexaCollectionCategories();
    // Stored entries stay as the user wrote them: untrimmed, repeats and blanks kept.
    for (const QString& custom : defaults.stringList(customCategoriesKey).value_or(QStringList()))
        if (!containsIgnoringCase(wexaCollectionCategories(), custom)) result.append(custom);
    return result;
}

QString collectionCategory(const QString& name, const CollectionDefinition* definition) {
    // Checked before the definition, so a built-in name keeps this category whatever its
    // definition says: "Customers" never reaches the "customer" keyword of Sales & CRM.
    if (containsIgnoringCase(builtInCollections(), name)) return systemGenerated;
    // The definition may be null, and an empty category counts as none, so both cases go on to the
    // keyword guess.
    if (definition && definition->category && !definition->category->isEmpty()) return *definition->category;
    return suggestedWexaCategory(name, definition ? definition->description : QString());
}

QString collectionSymbol(const QString& name) {
    return symbolTable().value(name.toLower(), QStringLiteral("folder.fill"));
}

AccentColor collectionAccent(const QString& name) {
    static constexpr std::array palette = {AccentColor::purple, AccentColor::blue,   AccentColor::cyan,
                                           AccentColor::pink,   AccentColor::orange, AccentColor::indigo,
                                           AccentColor::teal,   AccentColor::green};
    const QStringList& names = builtInCollections();
    // The palette has eight colors and repeats: "Invoices" at index 6 and "Sound & media" at index
    // 14 both get teal. A name that isn't built in gets purple, as does "Applications" at index 0.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return palette[size_t(i) % palette.size()];
    return AccentColor::purple;
}

QString automaticAppIcon(const QString& name) {
    static const std::array<std::pair<QStringList, QString>, 8> rules = {{
        {{"image", "photo"}, "photo.fill"},
        {{"video", "gif"}, "play.rectangle.fill"},
        {{"invoice", "bill"}, "doc.text.fill"},
        {{"quote", "proposal"}, "doc.richtext.fill"},
        {{"collection"}, "square.stack.3d.up.fill"},
        {{"music", "audio"}, "waveform"},
        {{"mail", "letter"}, "envelope.fill"},
        {{"people", "customer"}, "person.2.fill"},
    }};
    const QString lower = name.toLower();
    // The first rule with a hit wins, so "Photo collection" gets "photo.fill", not the stack of
    // the collection rule.
    for (const auto& [keywords, symbol] : rules)
        for (const QString& keyword : keywords)
            if (lower.contains(keyword)) return symbol;
    // A stable hash over code points, so the same name always draws the same icon.
    std::uint64_t h = 0;
    // The remainder keeps h below 2^31, so the next multiplication by 31 can't overflow 64 bits.
    // "ab" gives 97, then 97 * 31 + 98 = 3105.
    for (char32_t scalar : lower.toUcs4()) h = (h * 31 + scalar) % (std::uint64_t(1) << 31);
    // For "ab", 3105 % 100 is 5, which is "doc.plaintext"; an empty name leaves h at 0 and gets
    // "sparkles".
    return wexaAppIconSymbols().at(qsizetype(h % 100));
}

}  // namespace nubo
