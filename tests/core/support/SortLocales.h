#pragma once

#include <QLocale>
#include <QString>

#include <array>

namespace nubo::test {

// The test programs pin English (United States) as the default locale, which
// would hide how names sort for someone started with LANG=C.UTF-8.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale m_previous;
};

// Every order shown to people must hold under both.
inline std::array<QLocale, 2> sortLocales() { return {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}; }

}  // namespace nubo::test
