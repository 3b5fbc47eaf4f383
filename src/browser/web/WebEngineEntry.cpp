// The web engine module's entry: what the rest of the program makes through
// WebEngineModule.
#include "browser/BrowserViews.h"
#include "browser/WebEngineModule.h"
#include "browser/web/BrowserProfiles.h"
#include "browser/web/WexaWebView.h"
#include "builder/output/document/HtmlFilePreview.h"

namespace nubo {

namespace {

// The views made here share one BrowserProfiles, and with it one set of reserved download names.
// Each view keeps references to the store and the profiles, so this object must outlive its views.
class EngineBrowserViews final : public BrowserViews {
public:
    EngineBrowserViews(WexaBrowserTabs& store, const QString& dataFolder)
        : m_store(store), m_profiles(store, dataFolder) {}
    BrowserWebView* makeView(const WexaBrowserTab& tab, QWidget* parent) override {
        return new WexaWebView(m_store, m_profiles, tab, parent);
    }

private:
    WexaBrowserTabs& m_store;
    BrowserProfiles m_profiles;
};

const WebEngineModule engine{
    [](WexaBrowserTabs& store, const QString& dataFolder) -> std::unique_ptr<BrowserViews> {
        return std::make_unique<EngineBrowserViews>(store, dataFolder);
    },
    [](const QString& path, QWidget* parent) -> QWidget* { return new HtmlFilePreview(path, parent); },
};

}  // namespace

}  // namespace nubo

// C linkage keeps the symbol's name unmangled, so it can be looked up by name in the loaded
// library. The module is a static object: callers must not delete it.
extern "C" Q_DECL_EXPORT const nubo::WebEngineModule* nuboWebEngineModule() { return &nubo::engine; }
