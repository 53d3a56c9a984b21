// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <optional>

// The one monospaced family that all text of the application is set in,
// carried as files of its upright weights and its italic among the
// application's resources and registered for this process only. Every font it makes has digits of
// equal width, so answers line up.
namespace Fonts {

// Regular first: the family counts as available only when it loaded.
inline constexpr std::array<const char*, 5> files = {"JetBrainsMono-Regular.ttf", "JetBrainsMono-Italic.ttf",
                                                     "JetBrainsMono-Medium.ttf", "JetBrainsMono-SemiBold.ttf",
                                                     "JetBrainsMono-Bold.ttf"};
inline constexpr const char* family = "JetBrains Mono";

// "fonts" in the application's resources.
QString folder();
// The file of that name in `folder`, when it exists.
std::optional<QString> url(const QString& name, const QString& folder = Fonts::folder());

// Registers the files for this process, replacing what an earlier call
// registered. True when the family is then available; false leaves every
// font to the system's fixed-pitch one. Called once at start.
bool registerFiles(const QString& folder = Fonts::folder());
bool isRegistered();

// The family at `size` device-independent pixels (rounded to whole ones, as
// the font's own metrics are), `weight` and slant; weights other than
// regular, medium, semibold and bold are made regular. Without the family
// this is the system's fixed-pitch font at that size and the asked weight,
// upright: Qt would otherwise fall back to a proportional font.
QFont font(qreal size, QFont::Weight weight = QFont::Normal, bool italic = false);

} // namespace Fonts
