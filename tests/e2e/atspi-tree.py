#!/usr/bin/python3
"""Prints the page of the running Slantfors window as the accessibility bus
shows it to a screen reader: one JSON array of [depth, role, name, states]
for every object under the web document. Run with Debian's python3, which
has python3-gi and gir1.2-atspi-2.0; DBUS_SESSION_BUS_ADDRESS names the bus."""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

STATES = {
    Atspi.StateType.SELECTED: "selected",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.MODAL: "modal",
    Atspi.StateType.SHOWING: "showing",
}


def children(node):
    try:
        count = node.get_child_count()
    except Exception:  # the object went away while we read it
        return []
    return [child for child in (node.get_child_at_index(i) for i in range(count)) if child]


def find_document(node):
    if node.get_role() == Atspi.Role.DOCUMENT_WEB:
        return node
    for child in children(node):
        found = find_document(child)
        if found:
            return found
    return None


def walk(node, depth, out):
    try:
        states = node.get_state_set()
        out.append([depth, node.get_role_name(), node.get_name() or "",
                    [name for state, name in STATES.items() if states.contains(state)]])
    except Exception:
        return
    for child in children(node):
        walk(child, depth + 1, out)


def main():
    desktop = Atspi.get_desktop(0)
    apps = [app for app in children(desktop) if "slantfors" in (app.get_name() or "").lower()]
    document = next(filter(None, (find_document(app) for app in apps)), None)
    if document is None:
        print("no Slantfors document on the accessibility bus", file=sys.stderr)
        return 1
    out = []
    walk(document, 0, out)
    json.dump(out, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
