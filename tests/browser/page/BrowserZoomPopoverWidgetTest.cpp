/*
 * Moves the popover's sliders and checks that each step reaches its target without a confirming
 * button. The magnifier sliders write to the settings, while the zoom slider writes to the current
 * tab through the store. Labels, the reset button and the zoom slider are read back to see that
 * they follow.
 */
#include "browser/page/BrowserZoomPopover.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "core/Defaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

using namespace nubo;

TEST(BrowserZoomPopover, SlidersWriteTheSettingsAndTheZoomAtOnce) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    BrowserWorkspaceModel model(store, defaults, false);
    BrowserZoomPopover popover(model);
    const auto slider = [&](const char* name) {
        for (auto* s : popover.findChildren<QSlider*>())
            if (s->accessibleName() == QLatin1String(name)) return s;
        return static_cast<QSlider*>(nullptr);
    };
    // The texts are collected anew on each call, so later checks see what the labels say after a
    // slider has moved.
    const auto labels = [&] {
        QStringList texts;
        for (auto* label : popover.findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    EXPECT_TRUE(labels().contains("115"));
    EXPECT_TRUE(labels().contains("2.5×"));

    struct Case {
        const char* slider;
        int value;
        const char* key;
        double stored;
    };
    // Width and height are stored as the slider gives them. Sliders hold whole numbers, so
    // magnification counts in tenths: 31 is stored as 3.1.
    const Case cases[] = {
        {"Width", 150, "wexaBrowserMagnifierWidth", 150},
        {"Height", 250, "wexaBrowserMagnifierHeight", 250},
        {"Magnification", 31, "wexaBrowserMagnifierPower", 3.1},
    };
    for (const auto& c : cases) {
        slider(c.slider)->setValue(c.value);
        EXPECT_EQ(defaults.doubleValue(c.key), c.stored) << c.slider;
    }
    EXPECT_TRUE(labels().contains("3.1×"));

    // The zoom slider counts in percent, so 125 becomes a factor of 1.25.
    slider("Page zoom")->setValue(125);
    EXPECT_DOUBLE_EQ(store.currentZoom(), 1.25);
    QPushButton* reset = popover.findChild<QPushButton*>();
    EXPECT_EQ(reset->text(), "Reset page zoom · 125%");
    reset->click();
    EXPECT_EQ(store.currentZoom(), 1.0);
    // Resetting has to move the slider back as well, or it would go on showing 125.
    EXPECT_EQ(slider("Page zoom")->value(), 100);

    popover.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_TRUE(model.magnifierEnabled());
}
