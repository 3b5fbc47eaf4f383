/*
 * Holds the rows of the two starter packs as fixed lists. Each list is built on the first call of
 * its function and lives until the program ends, so callers share one copy by reference.
 */
#include "marketplace/MarketplaceStarterPacks.h"

namespace nubo::MarketplaceStarterPacks {

const QList<Row>& emoticons() {
    static const QList<Row> rows = {
        {"smile", "Smile", QString::fromUtf8("\U0001F60A")},     {"laugh", "Laugh", QString::fromUtf8("\U0001F602")},
        {"love", "Love", QString::fromUtf8("\U0001F970")},       {"wink", "Wink", QString::fromUtf8("\U0001F609")},
        {"cool", "Cool", QString::fromUtf8("\U0001F60E")},       {"sad", "Sad", QString::fromUtf8("\U0001F622")},
        {"heart", "Heart", QString::fromUtf8("\u2764\uFE0F")},   {"clap", "Applause", QString::fromUtf8("\U0001F44F")},
        {"party", "Party", QString::fromUtf8("\U0001F973")},     {"pray", "Thank you", QString::fromUtf8("\U0001F64F")},
    };
    return rows;
}

// The shortcuts laugh, smile, heart and clap are in the emoticons pack as well, so a shortcut
// alone does not tell which pack a row belongs to; heart even has a different emoji there.
const QList<Row>& gifs() {
    static const QList<Row> rows = {
        {"laugh", "Laugh", QString::fromUtf8("\U0001F602")},
        {"smile", "Smile", QString::fromUtf8("\U0001F60A")},
        {"heart", "Heart", QString::fromUtf8("\U0001F496")},
        {"dance", "Dance", QString::fromUtf8("\U0001F483")},
        {"clap", "Applause", QString::fromUtf8("\U0001F44F")},
        {"wow", "Wow", QString::fromUtf8("\U0001F929")},
        {"thumbs-up", "Thumbs up", QString::fromUtf8("\U0001F44D")},
        {"congrats", "Congratulations", QString::fromUtf8("\U0001F389")},
    };
    return rows;
}

}  // namespace nubo::MarketplaceStarterPacks
