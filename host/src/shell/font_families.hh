#pragma once
// Which monospaced families this desktop has, told to the page before it loads.

#include <webkit2/webkit2.h>

namespace slantfors {

// Adds a user style rule naming the look's preferred families that are
// installed, so the page never makes the engine search for the others.
void add_font_stack_style(WebKitUserContentManager* content_manager);

}  // namespace slantfors
