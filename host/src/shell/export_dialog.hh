#pragma once
// The native save dialog of the year's export, with its choice of format.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/year_export.hh"

namespace slantfors {

using ExportChosen = std::function<void(std::optional<ExportTarget>)>;

// Calls done with the file and format chosen, or nothing when cancelled.
void choose_export_file(GtkWindow* parent, std::uint32_t year, ExportChosen done);

}  // namespace slantfors
