#!/usr/bin/python3
"""Prints where on the screen the pointer must press to reach a menu of the
running Slantfors window, as the accessibility bus shows it: "x y", the middle
of the item that the names lead to from the menu bar ("Redigera", then
"Ångra"). Prints nothing when that item is not on the screen (a menu not yet
open). Run with Debian's python3; DBUS_SESSION_BUS_ADDRESS names the bus."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def children(node):
    try:
        count = node.get_child_count()
    except Exception:  # the object went away while we read it
        return []
    return [child for child in (node.get_child_at_index(i) for i in range(count)) if child]


def find_menu_bar(node, depth=0):
    if node.get_role() == Atspi.Role.MENU_BAR:
        return node
    if depth > 12:
        return None
    for child in children(node):
        found = find_menu_bar(child, depth + 1)
        if found:
            return found
    return None


def main(names):
    node = None
    for application in children(Atspi.get_desktop(0)):
        node = find_menu_bar(application)
        if node:
            break
    for name in names:
        node = next((child for child in children(node) if child.get_name() == name), None) if node else None
    if node is None or not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    box = node.get_extents(Atspi.CoordType.SCREEN)
    if box.width <= 0 or box.height <= 0:
        return
    print(box.x + box.width // 2, box.y + box.height // 2)


main(sys.argv[1:])
