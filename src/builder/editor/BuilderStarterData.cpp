/*
 * Holds the tables of starter apps and document presets, and writes starter settings into the
 * defaults store. A setting is stored under a key made of a field and the app's name, so the names
 * in the tables are part of the stored format. seedStarterApp and carryOverRename fill only what
 * is missing, which keeps values the user has saved. For a name that is both a later starter and a
 * rename target, such as HBD, the carry-over has to come before the seeding: a seeded Prompt would
 * block the copy of the older app's prompt.
 */
#include "builder/editor/BuilderStarterData.h"

#include "builder/editor/BuilderAppStore.h"
#include "core/Defaults.h"

namespace nubo::builderStarterData {

using namespace Qt::StringLiterals;

namespace {

// Prompt for Customer Reply gives wexaBuilderPrompt.Customer Reply: the name goes in as spelled,
// with its spaces and capitals. Saved settings are found by this exact text, so a change to its
// shape would leave them behind.
QString fieldKey(const QString& field, const QString& app) {
    return u"wexaBuilder"_s + field + u'.' + app;
}

}  // namespace

const QList<StarterApp>& starterApps() {
    // The rows are filled by position and all their values are strings, so two swapped texts would
    // still compile. Variables and collections are comma-separated lists within one string.
    // Changing a name here makes seedStarterApp write a new set of keys and leaves those under the
    // former name untouched. The list is built on the first call and shared afterwards, so the
    // returned reference stays valid.
    static const QList<StarterApp> apps{
        {u"Rewrite"_s, u"rewrite"_s, u"Rewrite text using exact clipboard or selected contact context."_s, u"Tone, Text"_s, u"Contacts"_s, u"Rewrites"_s, u"Text"_s, u"Professional rewrite with preserved facts"_s},
        {u"Social Caption"_s, u"caption"_s, u"Write a platform-ready social caption for a saved product, service, or media shortcut."_s, u"Platform, Audience"_s, u"Products, Media Files"_s, u"Social Posts"_s, u"Text"_s, u"Create a short, engaging social caption. Use the selected product or media record and the chosen platform and audience. Keep claims factual."_s},
        {u"Product Launch Creative"_s, u"launch"_s, u"Create a polished launch image prompt from product and media collections."_s, u"Audience, Offer"_s, u"Products, Media Files"_s, u"Launch Creatives"_s, u"Image"_s, u"Create an eye-catching product launch image using only the selected product details and attached reference media. No invented claims or extra text."_s},
        {u"Event Invite"_s, u"invite"_s, u"Make a shareable event invitation using contact and personal details."_s, u"Event, Date, Host"_s, u"Contacts, Personal"_s, u"Invitations"_s, u"Image"_s, u"Create a polished event invitation using the selected contact or host record and the configured event details."_s},
        {u"Meeting Follow-up"_s, u"followup"_s, u"Draft a concise follow-up message from contact and company records."_s, u"Meeting, Next Step"_s, u"Contacts, Companies"_s, u"Follow-ups"_s, u"Email"_s, u"Write a concise meeting follow-up using only the selected contact, company, meeting, and next-step details."_s},
        {u"Customer Reply"_s, u"reply"_s, u"Prepare a helpful customer response from customer and product records."_s, u"Request, Tone"_s, u"Customers, Products"_s, u"Customer Replies"_s, u"WhatsApp"_s, u"Write a clear, helpful reply based on the selected customer and product records. Do not promise unconfigured discounts or delivery dates."_s},
        {u"Payment Reminder"_s, u"remind"_s, u"Create a courteous reminder using customer and invoice records."_s, u"Invoice, Amount, Due Date"_s, u"Customers, Invoices"_s, u"Payment Reminders"_s, u"Text"_s, u"Write a concise, respectful payment reminder using only the selected customer and confirmed invoice details."_s},
        {u"Job Offer Letter"_s, u"offer"_s, u"Draft an offer letter from candidate and role collections."_s, u"Salary, Start Date"_s, u"Candidates, Roles"_s, u"Offer Letters"_s, u"PDF"_s, u"Prepare a concise offer letter using only selected candidate and role records plus the configured salary and start date. Leave unknown employment terms out."_s},
        {u"Jain Festival Greeting"_s, u"jain"_s, u"Create a festive greeting using personal and media collections."_s, u"Festival, Name"_s, u"Personal, Media Files"_s, u"Festival Greetings"_s, u"Image"_s, u"Create a warm, respectful Jain festival greeting. Use the selected name and attached reference media. Preserve religious terms and avoid adding unsupported claims."_s},
        {u"Travel Itinerary"_s, u"trip"_s, u"Build a compact travel plan using saved links and personal notes."_s, u"Destination, Dates"_s, u"Personal, Websites & URLs"_s, u"Travel Plans"_s, u"HTML"_s, u"Create a clear travel itinerary using only the selected saved links and configured destination and dates. Clearly label information that is not supplied."_s},
    };
    return apps;
}

// These names also appear as newName in starterRenames and must be spelled the same there, since
// both end up in the setting keys.
const QList<StarterApp>& laterStarterApps() {
    static const QList<StarterApp> apps{
        {u"HBD"_s, u"hbd"_s, u"Create a shareable happy birthday greeting with a saved contact and chosen message."_s, u"Name, Message"_s, u"Contacts, Personal"_s, u"Birthday Cards"_s, u"Image"_s, u"Create a joyful birthday card for the selected person. Use only the configured name and message; keep the design warm and celebratory."_s},
        {u"Wish"_s, u"wish"_s, u"Create a short personal wish or greeting."_s, u"Name, Occasion"_s, u"Contacts, Personal"_s, u"Wishes"_s, u"Text"_s, u"Write a warm, concise wish for the selected person and occasion. Use only configured details."_s},
        {u"Bill"_s, u"bill"_s, u"Generate a simple bill from customer and product collections."_s, u"Amount"_s, u"Customers, Products"_s, u"Bills"_s, u"PDF"_s, u"Create a clear bill using selected customer and product records and the entered amount. Do not invent tax or payment information."_s},
    };
    return apps;
}

const QList<StarterRename>& starterRenames() {
    // The older names include the new name in lower case. An app already listed under its new name
    // therefore matches as well, and carryOverRename then stops without copying.
    static const QList<StarterRename> renames{
        {u"HBD"_s, {u"hbd"_s, u"happy birthday"_s}},
        {u"Wish"_s, {u"wish"_s}},
        {u"Bill"_s, {u"bill"_s, u"bill builder"_s}},
    };
    return renames;
}

// The field parts of the keys that a rename takes along. They cover the fields seedStarterApp
// writes and others that are only copied if present. A new per-app setting has to be listed here,
// or it stays behind under the older name.
const QStringList& copiedStarterFields() {
    static const QStringList fields{
        u"Prefix"_s, u"Prompt"_s, u"Description"_s, u"Variables"_s, u"VariableTypes"_s, u"Collections"_s,
        u"OutputCollections"_s, u"Format"_s, u"Calculations"_s, u"FormulaOrder"_s, u"Template"_s,
        u"FinalTemplate"_s, u"Details"_s, u"TemplateRTF"_s, u"DefaultRTF"_s, u"Asset"_s, u"AppIcon"_s,
        u"AppIconSymbol"_s, u"AppCover"_s, u"CreditCost"_s};
    return fields;
}

const QList<AppBuilderPreset>& appBuilderPresets() {
    // Rows are positional here too, and their order matters to presetForChoice. Tokens in a body
    // spell a variable in lower case without spaces: Date of Joining appears as {{dateofjoining}}
    // and Party 1 as {{party1}}, so edit both together. {{details}} and {{collection1}} are not
    // taken from the row's variable list.
    static const QList<AppBuilderPreset> presets{
        {u"Invoice"_s, u"invoice"_s, u"INVOICE\nInvoice date: {{date}}\nSeller: {{collection1}}\nCustomer: {{collection2}}\nAmount: ₹{{amount}}\n\n{{details}}"_s, u"Amount"_s, u"Companies, Customers"_s, u"Invoices"_s, u"Bill"_s, u"Use only supplied seller and customer details. Add verified item, tax, and payment information before issuing."_s},
        {u"Bill Builder"_s, u"bill"_s, u"TAX INVOICE\nBill To: {{collection1}}\nProduct or service: {{collection2}}\nAmount: ₹{{amount}}\n\n{{details}}"_s, u"Amount"_s, u"Customers, Products"_s, u"Bills"_s, u"Bill"_s, u"Payment terms: Due on receipt. Add verified payment and GST information here."_s},
        {u"Proposal Builder"_s, u"proposal"_s, u"PROPOSAL\nPrepared for: {{client}}\nProject: {{project}}\nScope: {{scope}}\nFee: ₹{{fee}}\n\n{{details}}"_s, u"Client, Project, Scope, Fee"_s, u"Customers, Services"_s, u"Proposals"_s, u"Proposal"_s, u"Add your company profile, delivery milestones, and validity period."_s},
        {u"Appointment Letter"_s, u"appointment"_s, u"APPOINTMENT LETTER\nTo: {{candidate}}\nPosition: {{role}}\nJoining date: {{startdate}}\nCompensation: {{salary}}\n\n{{details}}"_s, u"Candidate, Role, Start Date, Salary"_s, u"Candidates, Roles"_s, u"Appointment Letters"_s, u"Formal Letter"_s, u"Add employer name, registered address, work location, and terms."_s},
        {u"Quotation Builder"_s, u"quote"_s, u"QUOTATION\nCustomer: {{customer}}\nItem: {{product}}\nQuantity: {{quantity}}\nRate: ₹{{rate}}\n\n{{details}}"_s, u"Customer, Product, Quantity, Rate"_s, u"Customers, Products"_s, u"Quotations"_s, u"Quotation"_s, u"Add quotation validity, delivery terms, and payment terms."_s},
        {u"Receipt Builder"_s, u"receipt"_s, u"PAYMENT RECEIPT\nReceived from: {{customer}}\nAmount: ₹{{amount}}\nDate: {{date}}\nPayment method: {{method}}\n\n{{details}}"_s, u"Customer, Amount, Date, Method"_s, u"Customers"_s, u"Receipts"_s, u"Receipt"_s, u"Add business name, receipt number, and authorized signatory."_s},
        {u"Purchase Order"_s, u"purchase-order"_s, u"PURCHASE ORDER\nDate: {{date}}\nBuyer: {{collection1}}\nVendor: {{collection2}}\nReference: {{reference}}\nAmount: ₹{{amount}}\nDelivery date: {{deliverydate}}\n\n{{details}}"_s, u"Reference, Amount, Delivery Date"_s, u"Companies, Vendors"_s, u"Purchase Orders"_s, u"Quotation"_s, u"Add only confirmed items, quantities, and terms."_s},
        {u"Payment Reminder"_s, u"payment-reminder"_s, u"PAYMENT REMINDER\nDate: {{date}}\nCustomer: {{collection1}}\nInvoice: {{invoice}}\nAmount due: ₹{{amount}}\nDue date: {{duedate}}\n\n{{details}}"_s, u"Invoice, Amount, Due Date"_s, u"Companies, Customers"_s, u"Payment Reminders"_s, u"Formal Letter"_s, u"Use a courteous tone. Do not assume the due date or payment status."_s},
        {u"Business Report"_s, u"report"_s, u"BUSINESS REPORT\nPeriod: {{period}}\nPrepared for: {{collection1}}\nTopic: {{topic}}\n\n{{details}}\n\n{{summary}}"_s, u"Period, Topic, Summary"_s, u"Companies"_s, u"Reports"_s, u"Proposal"_s, u"Use provided metrics only. Label any missing data clearly."_s},
        {u"Business Letter"_s, u"letter"_s, u"{{date}}\nTo: {{recipient}}\nSubject: {{subject}}\n\n{{body}}\n\n{{details}}"_s, u"Recipient, Subject, Body, Date"_s, u"Contacts"_s, u"Letters"_s, u"Formal Letter"_s, u"Add your organization name, address, logo, and signature block."_s},
        {u"Offer Letter"_s, u"offer"_s, u"OFFER OF EMPLOYMENT\n\nDate: {{date}}\nCandidate: {{candidate}}\nPosition: {{position}}\nCompensation: {{package}}\nJoining date: {{dateofjoining}}\n\nDear {{candidate}},\n\nWe are pleased to offer you the position of {{position}}. Your annual compensation will be {{package}}. Your expected joining date is {{dateofjoining}}.\n\n{{details}}"_s, u"Candidate, Position, Package, Date of Joining"_s, u"Candidates, Roles"_s, u"Offer Letters"_s, u"Offer Letter"_s, u"Add employer legal name, registered address, benefits, probation, and acceptance instructions."_s},
        {u"Agreement Builder"_s, u"agreement"_s, u"AGREEMENT\n\nThis agreement is made on {{date}} between {{party1}} and {{party2}}.\n\nPurpose: {{purpose}}\nTerm: {{term}}\nFee: {{fee}}\n\nTerms and conditions:\n{{terms}}\n\nSigned by: {{party1}}\nSigned by: {{party2}}\n{{details}}"_s, u"Date, Party 1, Party 2, Purpose, Term, Fee, Terms"_s, u"Customers, Services"_s, u"Agreements"_s, u"Agreement"_s, u"Add governing law, notice addresses, and signature witness fields. Have legal agreements reviewed by qualified counsel."_s},
    };
    return presets;
}

// Joins names that are not in the preset table, such as invoice maker, with the table's own; the
// set drops duplicates. Entries must be lower case, because isHiddenPresetApp lowers the name
// before it looks it up.
QSet<QString> presetAppNames() {
    QSet<QString> names{u"bill"_s, u"invoice builder"_s, u"invoice maker"_s, u"bill builder"_s, u"proposal"_s,
                        u"quotation"_s, u"appointment"_s, u"receipt"_s, u"offer letter"_s, u"agreement"_s,
                        u"business letter"_s};
    for (const auto& preset : appBuilderPresets()) names.insert(preset.name.toLower());
    return names;
}

// Returns a copy of the first row whose template_ or name equals the choice, ignoring case. An
// earlier row matching by template_ wins over a later one matching by name, so reordering the
// table can change the answer.
std::optional<AppBuilderPreset> presetForChoice(const QString& choice) {
    for (const auto& preset : appBuilderPresets())
        if (preset.template_.compare(choice, Qt::CaseInsensitive) == 0 ||
            preset.name.compare(choice, Qt::CaseInsensitive) == 0)
            return preset;
    return std::nullopt;
}

// A name the user created is never hidden, even if it equals a preset's: Invoice Maker is hidden
// with an empty userCreated list, but not when that list holds invoice maker.
bool isHiddenPresetApp(const QString& name, const QStringList& userCreated) {
    return presetAppNames().contains(name.toLower()) && !userCreated.contains(name, Qt::CaseInsensitive);
}

// Can be run again without harm: each field is checked on its own, so an edited prompt stays while
// a missing format is filled in. Starters all begin with the Blank template, which is why the
// tables have no column for it.
void seedStarterApp(const StarterApp& app, Defaults& defaults) {
    const std::pair<QString, QString> fields[] = {
        {u"Prefix"_s, app.prefix},           {u"Description"_s, app.description},
        {u"Variables"_s, app.variables},     {u"Collections"_s, app.collections},
        {u"OutputCollections"_s, app.outputCollection}, {u"Format"_s, app.format},
        {u"Prompt"_s, app.instructions},     {u"Template"_s, u"Blank"_s},
    };
    for (const auto& [field, value] : fields) {
        const auto key = fieldKey(field, app.name);
        if (!defaults.stringValue(key)) defaults.setString(key, value);
    }
}

// Copies settings from the first listed app that goes by an older name. The source keys are left
// in place and the list of apps is not changed here.
void carryOverRename(const StarterRename& rename, Defaults& defaults) {
    const auto listed = builderAppStore::listedApps(defaults);
    std::optional<QString> found;
    for (const auto& name : listed) {
        // olderNames must match the whole name. HBD also accepts a name that merely contains the
        // phrase, such as Happy Birthday Card.
        const bool older = rename.olderNames.contains(name, Qt::CaseInsensitive) ||
                           (rename.newName == u"HBD"_s && name.contains(u"happy birthday"_s, Qt::CaseInsensitive));
        if (older) {
            found = name;
            break;
        }
    }
    // Only the first match counts. If HBD is listed ahead of Happy Birthday Card, the search ends
    // at HBD and nothing is copied.
    if (!found || found->compare(rename.newName, Qt::CaseInsensitive) == 0) return;
    for (const auto& field : copiedStarterFields()) {
        const auto target = fieldKey(field, rename.newName);
        const auto source = fieldKey(field, *found);
        // A value already under the new name wins, and a field the older app never had is skipped,
        // which leaves it free for seedStarterApp to fill.
        if (!defaults.contains(target) && defaults.contains(source)) {
            // Copy the stored value with its type: a list stays a list, RTF stays bytes.
            if (const auto list = defaults.stringList(source)) defaults.setStringList(target, *list);
            else if (const auto bytes = defaults.bytesValue(source)) defaults.setBytes(target, *bytes);
            else if (const auto text = defaults.stringValue(source)) defaults.setString(target, *text);
            else if (const auto flag = defaults.boolValue(source)) defaults.setBool(target, *flag);
            else if (const auto whole = defaults.intValue(source)) defaults.setInt(target, *whole);
            else if (const auto number = defaults.doubleValue(source)) defaults.setDouble(target, *number);
            else if (const auto map = defaults.dictionary(source)) defaults.setDictionary(target, *map);
        }
    }
}

}  // namespace nubo::builderStarterData
