#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace nubo {

// An error passed between functions: the feature's domain, a small code and
// a text that can be shown to the user.
struct Failure {
    QString domain;
    int code = 0;
    QString message;
};

// A value or the Failure that prevented it.
template <typename T>
class Result {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(Failure failure) : m_data(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_data); }
    T& value() & { return std::get<T>(m_data); }
    T&& value() && { return std::get<T>(std::move(m_data)); }
    const T* operator->() const { return &value(); }
    const T& operator*() const { return value(); }

    const Failure& failure() const { return std::get<Failure>(m_data); }
    QString error() const { return ok() ? QString() : failure().message; }

private:
    std::variant<T, Failure> m_data;
};

}  // namespace nubo
