#pragma once

#include <QImage>

#include <optional>

namespace nubo {

// The brand image (resource "WexaLogo", type "png"), read anew on every call;
// absent when the resource is missing or unreadable.
std::optional<QImage> wexaBrandImage();

}  // namespace nubo
