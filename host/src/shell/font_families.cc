/*
 * Asks fontconfig which of the look's preferred families are installed. It then injects a user
 * style sheet built from those families into the page's top frame.
 */
#include "shell/font_families.hh"

#include <fontconfig/fontconfig.h>

#include <string>

#include "app/font_stack.hh"

namespace slantfors {
namespace {

// Lists fonts of exactly this family name; aliases are not applied, and none
// of the preferred families has one.
bool family_installed(std::string_view family) {
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // A null font set counts as not installed.
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

void add_font_stack_style(WebKitUserContentManager* content_manager) {
    const auto style = font_stack_style(family_installed);
    if (!style) return;
    WebKitUserStyleSheet* sheet =
        webkit_user_style_sheet_new(style->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_manager, sheet);
    // The content manager keeps its own reference, so ours is dropped here.
    webkit_user_style_sheet_unref(sheet);
}

}  // namespace slantfors
