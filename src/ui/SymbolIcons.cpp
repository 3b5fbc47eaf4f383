/*
 * Turns symbol names into icons by drawing single characters of an icon font. `symbolIcon` asks
 * `symbolGlyph` for the name's character and `symbolFontAvailable` whether there is a font to draw
 * it with, then has `glyphPixmap` paint one pixmap for each size wanted. The glyph table and the
 * font's family name are shared by the whole process: each is made at its first use and only read
 * afterwards. An unknown name or a font that did not load gives a null icon rather than an error,
 * so a caller that must show something has to check for it.
 */
#include "ui/SymbolIcons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <mutex>

// Registers the resource that the build compiled in under the name SymbolIcons. Q_INIT_RESOURCE
// declares a function of the global namespace and cannot be used inside another one, so this
// wrapper stands above `nubo` and is called from within it.
static void initSymbolFontResource() { Q_INIT_RESOURCE(SymbolIcons); }

namespace nubo {

namespace {

// Maps a symbol name to its character in the icon font. The values lie in Unicode's private use
// area (from 0xe000 up), which has no standard meaning: they fit this font alone, and another font
// file would need its values checked again. Names may share a glyph: "folder" and "folder.fill"
// both give 0xe2c7, so the two look the same on screen. To add a symbol, add a row here; callers
// that use its name need no other registration.
const QHash<QString, char16_t>& glyphTable() {
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid. The language lets one thread build a local static while others wait for it. Each
    // value has to fit in one `char16_t`, because `symbolGlyph` makes exactly one `QChar` of it; a
    // code point above 0xffff would need a surrogate pair and a different value type.
    static const QHash<QString, char16_t> table{
        {QStringLiteral("square.grid.2x2"), 0xe9b0},          // grid_view
        {QStringLiteral("folder"), 0xe2c7},
        {QStringLiteral("person.crop.circle.fill"), 0xe853},   // account_circle
        {QStringLiteral("folder.fill"), 0xe2c7},
        {QStringLiteral("sparkle.magnifyingglass"), 0xf02f},  // manage_search
        {QStringLiteral("crop.rotate"), 0xe437},
        {QStringLiteral("circle.lefthalf.filled"), 0xeb37},   // contrast
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), 0xf1ce},   // open_in_full
        {QStringLiteral("scope"), 0xe1b3},                    // gps_fixed
        {QStringLiteral("plus.circle.fill"), 0xe147},         // add_circle
        {QStringLiteral("plus.circle"), 0xe148},              // add_circle_outline
        {QStringLiteral("doc.on.clipboard"), 0xe14f},         // content_paste
        {QStringLiteral("text.insert"), 0xea20},              // post_add
        {QStringLiteral("photo.stack"), 0xe413},              // photo_library
        {QStringLiteral("paperclip"), 0xe226},                // attach_file
        {QStringLiteral("text.badge.checkmark"), 0xf0c5},     // fact_check
        {QStringLiteral("text.magnifyingglass"), 0xe880},     // find_in_page
        {QStringLiteral("paperplane.fill"), 0xe163},          // send
        {QStringLiteral("xmark.circle.fill"), 0xe5c9},        // cancel
        {QStringLiteral("globe"), 0xe80b},                    // public
        {QStringLiteral("app.dashed"), 0xe5c3},               // apps
        {QStringLiteral("text.alignleft"), 0xe236},           // format_align_left
        {QStringLiteral("pencil"), 0xe3c9},                   // edit
        {QStringLiteral("doc.on.doc"), 0xe14d},               // content_copy
        {QStringLiteral("photo.on.rectangle.angled"), 0xe3f4},   // image
        {QStringLiteral("photo"), 0xe410},
        {QStringLiteral("doc"), 0xe873},                      // description
        {QStringLiteral("chevron.down"), 0xe5cf},             // expand_more
        {QStringLiteral("trash"), 0xe872},                    // delete
        {QStringLiteral("keyboard"), 0xe312},
        {QStringLiteral("keyboard.badge.ellipsis"), 0xf028},  // keyboard_alt
        {QStringLiteral("checkmark.circle.fill"), 0xe86c},    // check_circle
        {QStringLiteral("circle"), 0xe836},                   // radio_button_unchecked
        {QStringLiteral("arrow.clockwise"), 0xe5d5},          // refresh
        {QStringLiteral("finder"), 0xe2c8},                   // folder_open
        {QStringLiteral("accessibility"), 0xe84e},
        {QStringLiteral("sparkles.rectangle.stack.fill"), 0xe65f},   // auto_awesome
        {QStringLiteral("text.quote"), 0xe244},               // format_quote
        {QStringLiteral("hourglass"), 0xe88b},                // hourglass_empty
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002},   // warning
        // The main window's sections, sidebar toggles and footer.
        {QStringLiteral("chart.xyaxis.line"), 0xe6e1},        // show_chart
        {QStringLiteral("storefront"), 0xea12},
        {QStringLiteral("key.horizontal"), 0xe0da},           // vpn_key
        {QStringLiteral("clock"), 0xe8b5},                    // schedule
        {QStringLiteral("waveform"), 0xe1b8},                 // graphic_eq
        {QStringLiteral("sparkles"), 0xe79a},                 // tips_and_updates
        {QStringLiteral("square.grid.3x3"), 0xe5c3},          // apps
        {QStringLiteral("macwindow.on.rectangle"), 0xe30c},   // desktop_windows
        {QStringLiteral("questionmark.circle"), 0xe8fd},      // help_outline
        {QStringLiteral("sparkles.rectangle.stack"), 0xe661},   // auto_awesome_motion
        {QStringLiteral("slider.horizontal.3"), 0xe429},      // tune
        {QStringLiteral("lock.shield"), 0xe32a},              // security
        {QStringLiteral("sidebar.leading"), 0xe9bd},          // menu_open
        {QStringLiteral("sidebar.squares.leading"), 0xe23e},   // format_indent_increase
        {QStringLiteral("sidebar.left"), 0xe5d2},             // menu
        {QStringLiteral("sidebar.right"), 0xf114},            // view_sidebar
        // Buttons and menus of the pages and sheets.
        {QStringLiteral("plus"), 0xe145},                     // add
        {QStringLiteral("checkmark"), 0xe5ca},                // check
        {QStringLiteral("checkmark.circle"), 0xe92d},         // check_circle_outline
        {QStringLiteral("xmark.circle"), 0xe888},             // highlight_off
        {QStringLiteral("chevron.left"), 0xe5cb},
        {QStringLiteral("chevron.right"), 0xe5cc},
        {QStringLiteral("square.and.arrow.up"), 0xe6b8},      // ios_share
        {QStringLiteral("square.and.arrow.down"), 0xe2c4},    // file_download
        {QStringLiteral("square.and.arrow.down.on.square"), 0xe171},   // save_alt
        {QStringLiteral("folder.badge.plus"), 0xe2cc},        // create_new_folder
        {QStringLiteral("text.cursor"), 0xe262},              // text_fields
        {QStringLiteral("eye"), 0xe8f4},                      // visibility
        {QStringLiteral("eye.slash"), 0xe8f5},                // visibility_off
        // The browser's controls.
        {QStringLiteral("lock.shield.fill"), 0xe32a},         // security
        {QStringLiteral("rectangle.topthird.inset.filled"), 0xe069},   // web_asset
        {QStringLiteral("rectangle.topthird.inset"), 0xe051},          // web
        {QStringLiteral("bolt.fill"), 0xea0b},                // bolt
        {QStringLiteral("bolt.square.fill"), 0xe932},         // offline_bolt
        {QStringLiteral("app.badge"), 0xe5c3},                // apps
        {QStringLiteral("line.3.horizontal.decrease"), 0xe152},   // filter_list
        {QStringLiteral("creditcard"), 0xe870},               // credit_card
        {QStringLiteral("lightbulb.fill"), 0xe0f0},           // lightbulb
        // API configuration: the header and the providers' tiles.
        {QStringLiteral("key.horizontal.fill"), 0xe0da},      // vpn_key
        {QStringLiteral("sun.max.fill"), 0xe430},             // wb_sunny
        {QStringLiteral("sparkle"), 0xe65f},                  // auto_awesome
        // The shortcut ideas cards.
        {QStringLiteral("sparkle.text.clipboard"), 0xe85d},   // assignment
        {QStringLiteral("circle.hexagongrid.fill"), 0xe1a0},  // workspaces
        // The built-in collections.
        {QStringLiteral("face.smiling"), 0xea22},             // emoji_emotions
        // The Collections page and the collections' own symbols.
        {QStringLiteral("gearshape"), 0xe8b8},                // settings
        {QStringLiteral("doc.on.doc.fill"), 0xe173},          // file_copy
        {QStringLiteral("text.duplicate"), 0xe3bb},           // control_point_duplicate
        {QStringLiteral("line.3.horizontal.decrease.circle"), 0xe0b8},   // clear_all
        {QStringLiteral("lock.fill"), 0xe897},                // lock
        {QStringLiteral("tag.fill"), 0xe54e},                 // local_offer
        {QStringLiteral("minus.circle"), 0xe15d},             // remove_circle_outline
        {QStringLiteral("ellipsis.circle"), 0xe5d3},          // more_horiz
        {QStringLiteral("person.text.rectangle"), 0xe0ba},    // contacts
        {QStringLiteral("person.crop.rectangle"), 0xe851},    // account_box
        {QStringLiteral("text.badge.plus"), 0xe03b},          // playlist_add
        {QStringLiteral("info.circle"), 0xe88f},              // info_outline
        {QStringLiteral("play.rectangle"), 0xe41b},           // slideshow
        {QStringLiteral("doc.text.fill"), 0xe8b0},            // receipt
        {QStringLiteral("person.2.fill"), 0xe7fb},            // people
        {QStringLiteral("shippingbox.fill"), 0xe558},         // local_shipping
        {QStringLiteral("wand.and.stars"), 0xe663},           // auto_fix_high
        {QStringLiteral("person.crop.circle"), 0xe853},       // account_circle
        {QStringLiteral("briefcase.fill"), 0xe8f9},           // work
        {QStringLiteral("pencil.and.outline"), 0xe22b},       // border_color
        {QStringLiteral("waveform.path"), 0xe1b8},            // graphic_eq
        // Voice input.
        {QStringLiteral("mic.fill"), 0xe029},                 // mic
        {QStringLiteral("stop.circle.fill"), 0xef71},         // stop_circle
        {QStringLiteral("waveform.circle.fill"), 0xe1b8},     // graphic_eq
        {QStringLiteral("arrow.up.right"), 0xe0b2},           // call_made
        // The builder apps' icons and the builder's media controls.
        {QStringLiteral("doc.richtext.fill"), 0xef42},        // article
        {QStringLiteral("doc.plaintext"), 0xf1c6},            // text_snippet
        {QStringLiteral("square.stack.3d.up.fill"), 0xe53b},  // layers
        {QStringLiteral("cube.fill"), 0xe9fe},                // view_in_ar
        {QStringLiteral("cube.transparent.fill"), 0xe84d},    // 3d_rotation
        {QStringLiteral("tray.full.fill"), 0xe156},           // inbox
        {QStringLiteral("archivebox.fill"), 0xe149},          // archive
        {QStringLiteral("envelope.fill"), 0xe0be},            // email
        {QStringLiteral("message.fill"), 0xe0b7},             // chat
        {QStringLiteral("bubble.left.and.bubble.right.fill"), 0xe0bf}, // forum
        {QStringLiteral("phone.fill"), 0xe0cd},
        {QStringLiteral("video.fill"), 0xe04b},               // videocam
        {QStringLiteral("photo.fill"), 0xe410},
        {QStringLiteral("camera.fill"), 0xe412},              // photo_camera
        {QStringLiteral("camera.macro"), 0xe545},             // local_florist
        {QStringLiteral("play.rectangle.fill"), 0xf06a},      // smart_display
        {QStringLiteral("film.fill"), 0xe02c},                // movie
        {QStringLiteral("music.note"), 0xe405},               // music_note
        {QStringLiteral("headphones"), 0xf01f},
        {QStringLiteral("network"), 0xeb2f},                  // lan
        {QStringLiteral("link"), 0xe157},
        {QStringLiteral("link.circle.fill"), 0xe178},         // add_link
        {QStringLiteral("browser"), 0xe051},                  // web
        {QStringLiteral("safari.fill"), 0xe87a},              // explore
        {QStringLiteral("magnifyingglass"), 0xe8b6},          // search
        {QStringLiteral("chart.bar.fill"), 0xe26b},           // bar_chart
        {QStringLiteral("chart.pie.fill"), 0xe6c4},           // pie_chart
        {QStringLiteral("chart.line.uptrend.xyaxis"), 0xe8e5}, // trending_up
        {QStringLiteral("dollarsign.circle.fill"), 0xe263},   // monetization_on
        {QStringLiteral("banknote.fill"), 0xef63},            // payments
        {QStringLiteral("creditcard.fill"), 0xe870},          // credit_card
        {QStringLiteral("percent"), 0xeb58},
        {QStringLiteral("calculator.fill"), 0xea5f},          // calculate
        {QStringLiteral("receipt.fill"), 0xef6e},             // receipt_long
        {QStringLiteral("cart.fill"), 0xe8cc},                // shopping_cart
        {QStringLiteral("bag.fill"), 0xf1cc},                 // shopping_bag
        {QStringLiteral("gift.fill"), 0xe8f6},                // card_giftcard
        {QStringLiteral("person.fill"), 0xe7fd},
        {QStringLiteral("person.badge.plus"), 0xe7fe},        // person_add
        {QStringLiteral("building.2.fill"), 0xea40},          // apartment
        {QStringLiteral("calendar"), 0xe935},                 // calendar_today
        {QStringLiteral("calendar.badge.clock"), 0xf1bb},     // pending_actions
        {QStringLiteral("clock.fill"), 0xefd6},               // access_time_filled
        {QStringLiteral("list.bullet.rectangle.fill"), 0xe0ee}, // list_alt
        {QStringLiteral("checklist"), 0xe6b1},
        {QStringLiteral("highlighter"), 0xe25f},              // highlight
        {QStringLiteral("signature"), 0xe746},                // draw
        {QStringLiteral("doc.badge.gearshape.fill"), 0xe8b9}, // settings_applications
        {QStringLiteral("hammer.fill"), 0xea59},              // hardware
        {QStringLiteral("wrench.and.screwdriver.fill"), 0xe869}, // build
        {QStringLiteral("gearshape.fill"), 0xe8b8},           // settings
        {QStringLiteral("brain.head.profile"), 0xea4a},       // psychology
        {QStringLiteral("cpu.fill"), 0xe322},                 // memory
        {QStringLiteral("server.rack"), 0xe875},              // dns
        {QStringLiteral("key.fill"), 0xe73c},
        {QStringLiteral("shield.fill"), 0xe9e0},
        {QStringLiteral("heart.fill"), 0xe87d},               // favorite
        {QStringLiteral("star.fill"), 0xe838},
        {QStringLiteral("crown.fill"), 0xe7af},               // workspace_premium
        {QStringLiteral("flag.fill"), 0xe153},
        {QStringLiteral("location.fill"), 0xe569},            // near_me
        {QStringLiteral("map.fill"), 0xe55b},
        {QStringLiteral("airplane"), 0xe539},                 // flight
        {QStringLiteral("car.fill"), 0xe531},                 // directions_car
        {QStringLiteral("truck.box.fill"), 0xe558},           // local_shipping
        {QStringLiteral("fork.knife"), 0xe56c},               // restaurant
        {QStringLiteral("cup.and.saucer.fill"), 0xe541},      // local_cafe
        {QStringLiteral("cross.case.fill"), 0xf109},          // medical_services
        {QStringLiteral("graduationcap.fill"), 0xe80c},       // school
        {QStringLiteral("book.closed.fill"), 0xe865},         // book
        {QStringLiteral("book.fill"), 0xea19},                // menu_book
        {QStringLiteral("newspaper.fill"), 0xeb81},
        {QStringLiteral("moon.stars.fill"), 0xef44},          // bedtime
        {QStringLiteral("leaf.fill"), 0xea35},                // eco
        {QStringLiteral("globe.americas.fill"), 0xe894},      // language
        {QStringLiteral("party.popper.fill"), 0xea65},        // celebration
        {QStringLiteral("play.fill"), 0xe037},                // play_arrow
        {QStringLiteral("pause.fill"), 0xe034},
        // The Marketplace page.
        {QStringLiteral("storefront.fill"), 0xea12},          // storefront
        {QStringLiteral("film"), 0xe02c},                     // movie
        {QStringLiteral("indianrupeesign.circle.fill"), 0xeaf7},   // currency_rupee
        {QStringLiteral("command.square"), 0xeae7},           // keyboard_command_key
        {QStringLiteral("square.stack.3d.up"), 0xe53b},       // layers
        // The collection builder.
        {QStringLiteral("checkmark.seal.fill"), 0xef76},      // verified
        {QStringLiteral("play.circle"), 0xe1c4},              // play_circle
        {QStringLiteral("plus.square.dashed"), 0xe146},       // add_box
        {QStringLiteral("doc.text"), 0xef42},                 // article
        // The Settings page and its privacy block.
        {QStringLiteral("person.crop.circle.badge.check"), 0xe174},   // how_to_reg
        {QStringLiteral("checkmark.shield.fill"), 0xe8e8},    // verified_user
        {QStringLiteral("hand.raised.fill"), 0xe925},         // pan_tool
        // Desktop apps, saved links and media tiles.
        {QStringLiteral("arrow.up.forward.app"), 0xe89e},     // open_in_new
        {QStringLiteral("ellipsis"), 0xe5d3},                 // more_horiz
        {QStringLiteral("doc.fill"), 0xe24d},                 // insert_drive_file
        // The User guide and its illustrations.
        {QStringLiteral("checkmark.square.fill"), 0xe834},    // check_box
        {QStringLiteral("arrow.up.right.square"), 0xe89e},    // open_in_new
        {QStringLiteral("envelope.badge.shield.half.filled"), 0xf18c},   // mark_email_read
        // The floating quick-add button and the keyboard permission card.
        {QStringLiteral("xmark"), 0xe5cd},                    // close
        // The studio's resizer, video cutter and file renamer.
        {QStringLiteral("arrow.down.to.line"), 0xe2c4},       // file_download
        {QStringLiteral("photo.badge.plus"), 0xe43e},         // add_photo_alternate
        {QStringLiteral("rectangle.expand.vertical"), 0xe5d7},   // unfold_more
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), 0xe5d1},   // fullscreen_exit
        {QStringLiteral("arrow.counterclockwise"), 0xe166},   // undo
        {QStringLiteral("link.slash"), 0xe16f},               // link_off
        {QStringLiteral("doc.badge.gearshape"), 0xe8b9},      // settings_applications
        {QStringLiteral("arrow.right"), 0xe5c8},              // arrow_forward
        {QStringLiteral("film.stack"), 0xe04a},               // video_library
        {QStringLiteral("photo.on.rectangle"), 0xe413},       // photo_library
        {QStringLiteral("scissors"), 0xe14e},                 // content_cut
        {QStringLiteral("command"), 0xeae7},                  // keyboard_command_key
        // The builder editor's setup sections and command blocks.
        {QStringLiteral("character.cursor.ibeam"), 0xe262},   // text_fields
        {QStringLiteral("function"), 0xe24a},                 // functions
        {QStringLiteral("bolt.circle.fill"), 0xe932},         // offline_bolt
        {QStringLiteral("line.3.horizontal"), 0xe25d},        // drag_handle
        {QStringLiteral("folder.badge.gearshape"), 0xe617},   // folder_special
        {QStringLiteral("list.bullet.rectangle.portrait"), 0xe896},   // list
        {QStringLiteral("equal.circle.fill"), 0xe86c},        // check_circle
        {QStringLiteral("square.grid.3x3.fill"), 0xe3ec},     // grid_on
        {QStringLiteral("rectangle.stack.badge.play"), 0xe05f},   // video_library
        // The Browser page.
        {QStringLiteral("house.fill"), 0xe88a},               // home
        {QStringLiteral("rectangle.3.group"), 0xe1a0},        // workspaces
        {QStringLiteral("bookmark.badge.plus"), 0xe598},      // bookmark_add
        {QStringLiteral("bookmark.fill"), 0xe866},            // bookmark
        {QStringLiteral("bookmark"), 0xe867},                 // bookmark_border
        {QStringLiteral("eye.slash.fill"), 0xe8f5},           // visibility_off
        {QStringLiteral("lock"), 0xe899},                     // lock_outline
        {QStringLiteral("info.circle.fill"), 0xe88e},         // info
        {QStringLiteral("minus.magnifyingglass"), 0xe900},    // zoom_out
        {QStringLiteral("plus.magnifyingglass"), 0xe8ff},     // zoom_in
        {QStringLiteral("viewfinder.circle.fill"), 0xe3b4},   // center_focus_strong
        {QStringLiteral("viewfinder.circle"), 0xe3b5},        // center_focus_weak
        {QStringLiteral("rectangle.split.2x1"), 0xe949},      // vertical_split
        {QStringLiteral("star"), 0xe83a},                     // star_border
        // The builder editor's template design pane.
        {QStringLiteral("tablecells"), 0xe265},               // table_chart
        {QStringLiteral("bold"), 0xe238},                     // format_bold
        {QStringLiteral("italic"), 0xe23f},                   // format_italic
        {QStringLiteral("underline"), 0xe249},                // format_underlined
        {QStringLiteral("checkmark.seal"), 0xe8e8},           // verified_user
        // The builder's template references and external prompt.
        {QStringLiteral("doc.text.magnifyingglass"), 0xe880},   // find_in_page
        {QStringLiteral("doc.text.image"), 0xe873},             // description
        // The builder output's model, output file and creative settings panels.
        {QStringLiteral("arrow.down.doc.fill"), 0xe2c4},      // file_download
        {QStringLiteral("photo.artframe"), 0xe3de},           // filter_frames
        // The builder's output review, file previews and live preview.
        {QStringLiteral("doc.viewfinder"), 0xe8a0},           // pageview
        {QStringLiteral("doc.richtext"), 0xe873},             // description
        {QStringLiteral("doc.questionmark"), 0xe887},         // help
        {QStringLiteral("eye.fill"), 0xe8f4},                 // visibility
        // The symbols of Qt's own message boxes, dialog buttons and file dialogs.
        {QStringLiteral("xmark.octagon.fill"), 0xe000},       // error
        {QStringLiteral("questionmark.circle.fill"), 0xe887},   // help
        {QStringLiteral("desktopcomputer"), 0xe30a},          // computer
        {QStringLiteral("internaldrive"), 0xe1db},            // storage
        {QStringLiteral("opticaldisc"), 0xe019},              // album
        {QStringLiteral("externaldrive"), 0xe1e0},            // usb
        {QStringLiteral("house"), 0xe88a},                    // home
        {QStringLiteral("arrow.up"), 0xe5d8},                 // arrow_upward
        {QStringLiteral("arrow.down"), 0xe5db},               // arrow_downward
        {QStringLiteral("arrow.left"), 0xe5c4},               // arrow_back
        {QStringLiteral("list.bullet"), 0xe8ef},              // view_list
        {QStringLiteral("doc.zipper"), 0xeb2c},               // folder_zip
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), 0xe86f},   // code
        {QStringLiteral("stop.fill"), 0xe047},                // stop
        {QStringLiteral("forward.end.fill"), 0xe044},         // skip_next
        {QStringLiteral("backward.end.fill"), 0xe045},        // skip_previous
        {QStringLiteral("forward.fill"), 0xe01f},             // fast_forward
        {QStringLiteral("backward.fill"), 0xe020},            // fast_rewind
        {QStringLiteral("speaker.wave.2.fill"), 0xe050},      // volume_up
        {QStringLiteral("speaker.slash.fill"), 0xe04f},       // volume_off
    };
    // Returned by reference: `symbolGlyph` takes an iterator from one call and compares it with
    // the end from another, which works only because both calls reach the same table.
    return table;
}

// Loads the icon font at the first call and gives its family name, or an empty string when neither
// source could be loaded. The outcome is kept either way: after a failure later calls return the
// empty string at once, and a font installed meanwhile is not noticed until the program starts
// again. The first call needs the application object to exist already, as Qt's font database does.
QString loadedFamily() {
    static QString family;
    static std::once_flag once;
    // One thread does the loading, and others that arrive meanwhile wait here until `family` is
    // written. After that the string no longer changes, so it can be read below without a lock. It
    // also keeps the font from being added to the application again with each icon drawn.
    std::call_once(once, [] {
        // Before the first `addApplicationFont`: a ":/" path is found only once its resource is
        // registered, which does not happen by itself when the resource sits in a static library.
        initSymbolFontResource();
        // The bundled copy goes first, so the glyphs come from the file the program carries
        // whenever that loads, whatever the system has installed. A negative id means that the
        // file was missing or could not be read as a font.
        int id = QFontDatabase::addApplicationFont(QStringLiteral(":/nubo/fonts/MaterialIcons-Regular.ttf"));
        // Second choice, a copy installed by the system at a fixed path. It is tried only when the
        // bundled one failed; if this fails as well, the id stays negative and the family stays
        // empty.
        if (id < 0)
            id = QFontDatabase::addApplicationFont(
                QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        // The family name is read from the loaded file rather than written here, so it matches
        // what the font calls itself. `value(0)` gives an empty string for an empty list, where
        // indexing would be out of range; that case then counts as no font.
        if (id >= 0) family = QFontDatabase::applicationFontFamilies(id).value(0);
    });
    // A copy of a shared string: cheap to return, and a caller that changes its own copy does not
    // change the one kept here.
    return family;
}

}  // namespace

// Gives the one-character string to draw for a symbol, or an empty string for a name that has no
// row. Names are matched whole and by case, with no search for a near one: "globe" and
// "globe.americas.fill" are found, while "globe.americas" gives nothing. It does not touch the
// font, so a glyph returned here says nothing about whether it can be drawn; text painted with it
// needs `symbolFont`.
QString symbolGlyph(const QString& name) {
    const auto it = glyphTable().constFind(name);
    // The end check has to come before `*it`, as the end iterator points to no value. For "plus"
    // the value 0xe145 becomes a string of length one, and it is that length which tells callers a
    // found name from an unknown one.
    return it == glyphTable().cend() ? QString() : QString(QChar(*it));
}

// The first call does the loading, so it can take noticeably longer than later ones, which only
// look at the name kept. A caller that draws glyphs as text itself can ask here first and choose
// another label when there is no font.
bool symbolFontAvailable() { return !loadedFamily().isEmpty(); }

// The font to draw glyphs with, its size in pixels. When the icon font did not load, the family is
// empty and Qt picks some default font, so the result is still a usable `QFont` but one without
// these symbols: ask `symbolFontAvailable` first, as `symbolIcon` does.
QFont symbolFont(int pixelSize) {
    QFont font(loadedFamily());
    // Pixels rather than points, so the glyph's size follows the box it is drawn in and not the
    // screen's dots per inch. Qt accepts only sizes above zero here.
    font.setPixelSize(pixelSize);
    // With merging off, a character the font lacks shows as missing instead of being borrowed from
    // whichever installed font uses the same private value for a picture of its own.
    font.setStyleStrategy(QFont::NoFontMerging);   // never fall back to a text font's glyph
    return font;
}

namespace {

// Paints one glyph, centred in a transparent square, at twice the pixel density. For `pixelSize`
// 16 the pixmap holds 32 by 32 real pixels and, with its ratio of 2, counts as 16 by 16 for layout
// and painting. The callers have checked that the glyph and the font exist; this does not check
// again. A `QPixmap` belongs to the thread of the user interface, so icons are to be made there.
QPixmap glyphPixmap(const QString& glyph, const QColor& color, int pixelSize) {
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    // Set before the painter opens the pixmap, so the painter scales its coordinates by two. The
    // font size and the rectangle below can then both be given in the plain `pixelSize`, and the
    // glyph is still drawn with all the pixels there are.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, and without this fill leftover memory could show
    // around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(symbolFont(pixelSize));
    // Text is drawn in the pen's colour, so this is what tints the icon, including any
    // transparency `color` has. The colour is fixed in the pixels: after a change of theme the
    // icon has to be made again.
    painter.setPen(color);
    // The rectangle is in logical units: it spans the whole pixmap although its sides are half the
    // real pixel count. The font has the same size as the square, so a glyph designed to fill its
    // em square just fits.
    painter.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph);
    // The painter is closed before the pixmap is handed back. Otherwise it would still be active
    // on it at the return, since it is destroyed only when the function is left.
    painter.end();
    return pixmap;
}

}  // namespace

// For an icon shown at one size. Shown larger than `pixelSize`, it has no bigger pixmap to draw
// on, so a place that uses several sizes does better with the overload that takes a list.
QIcon symbolIcon(const QString& name, const QColor& color, int pixelSize) {
    // The braces matter: they make this a call of the list overload, which C++ prefers for a
    // braced argument. With a plain `pixelSize` the function would call itself without end.
    return symbolIcon(name, color, {pixelSize});
}

// Makes an icon holding one pixmap for each size in the list, so Qt can pick the one nearest to
// the size it needs instead of scaling a single picture. An empty list gives an icon without
// pixmaps, which is null like the one for an unknown name. Nothing is cached here: each call
// paints again, so code that needs the same icon often should keep it, as `SymbolFileIcons` does
// in its hash.
QIcon symbolIcon(const QString& name, const QColor& color, std::initializer_list<int> pixelSizes) {
    const QString glyph = symbolGlyph(name);
    // The name is checked first, so an unknown one returns without loading the font. Both checks
    // guard the drawing below: with no glyph the pixmaps would be blank, and with no icon font the
    // character would be looked up in a text font. The caller gets a null icon in either case and
    // can test it with `isNull`.
    if (glyph.isEmpty() || !symbolFontAvailable()) return {};
    QIcon icon;
    // The sizes are logical. For "doc.fill" at 16, 24, 32 and 48 this adds pixmaps of 32, 48, 64
    // and 96 real pixels a side, each painted from the font's outline at its own size. They are
    // added for the normal state only; a disabled or selected look is derived from them by Qt.
    for (const int size : pixelSizes) icon.addPixmap(glyphPixmap(glyph, color, size));
    return icon;
}

}  // namespace nubo
