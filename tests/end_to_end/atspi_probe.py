"""Reads and drives a running program through the accessibility bus (AT-SPI), as a screen
reader or a switch-access tool does. Used by accessibility_test.sh.

    atspi_probe.py wait PID SECONDS        until the program's window is on the bus
    atspi_probe.py dump PID                one line per node: depth, role, name, value, actions
    atspi_probe.py value PID ROLE NAME          the node's value: "value min max"
    atspi_probe.py set-value PID ROLE NAME V    sets it through the bus
    atspi_probe.py action PID ROLE NAME ACTION  does the node's action of that name
    atspi_probe.py focused PID                  the node that says it has the focus: "role | name"
    atspi_probe.py watch-focus PID SECONDS OWNER
                                    prints "ready", then "role | name" for each node whose
                                    focused state a program reports set, until SECONDS have
                                    passed or the process OWNER (the test) has gone; PID 0: any
                                    program (the one watched may start after the watcher)
    atspi_probe.py watch PID ROLE NAME LAST SECONDS
                                    prints "ready", then the node's value as each value-change
                                    event announces it, until it announces LAST (or SECONDS
                                    have passed: a watchdog, not a deadline)

A node is named by its role as AT-SPI says it (slider, link, ...) and its name.

The program is found among the bus's applications by its process id. Exit code 0 on success,
1 when the node or the action is not there (with a message on standard error), 2 on bad usage.
"""

import sys
import time

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while we looked
            continue
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def value_of(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return v


def actions_of(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return None
    return a


def describe(depth, node):
    fields = ["  " * depth + node.getRoleName(), repr(node.name)]
    v = value_of(node)
    if v is not None:
        fields.append(
            "value=%g min=%g max=%g" % (v.currentValue, v.minimumValue, v.maximumValue))
    a = actions_of(node)
    if a is not None and a.nActions > 0:
        fields.append("actions=" + ",".join(a.getName(i) for i in range(a.nActions)))
    return " | ".join(fields)


def find(pid, role, name):
    app = application(pid)
    if app is None:
        sys.exit("no application with process id %d on the accessibility bus" % pid)
    for _, node in walk(app):
        if node.name == name and node.getRoleName() == role:
            return node
    sys.exit("no %s named %r in the program's tree" % (role, name))


def watch(pid, role, name, last, seconds):
    from gi.repository import GLib

    def on_value(event):
        source = event.source
        try:
            if (source.get_process_id() == pid and source.name == name
                    and source.getRoleName() == role):
                value = "%g" % source.queryValue().currentValue
                print(value, flush=True)
                if value == last:
                    pyatspi.Registry.stop()
        except Exception as e:  # an event from a node that has gone
            print("unreadable event: %s" % e, file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


def is_focused(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:  # a node that went away while we looked
        return False


def watch_focus(pid, seconds, owner):
    import os

    from gi.repository import GLib

    def owner_gone():
        try:
            os.kill(owner, 0)
            return True
        except OSError:
            pyatspi.Registry.stop()
            return False

    def on_focus(event):
        if event.detail1 != 1:
            return
        source = event.source
        try:
            if pid == 0 or source.get_process_id() == pid:
                print("%s | %s" % (source.getRoleName(), source.name), flush=True)
        except Exception as e:  # an event from a node that has gone
            print("unreadable event: %s" % e, file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.timeout_add(200, owner_gone)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


def main(argv):
    if len(argv) < 3:
        sys.exit(2)
    command, pid = argv[1], int(argv[2])
    if command == "wait":
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            app = application(pid)
            if app is not None and app.childCount > 0:
                return 0
            time.sleep(0.1)
        sys.exit("the program did not show up on the accessibility bus")
    if command == "dump":
        app = application(pid)
        if app is None:
            sys.exit("no application with process id %d on the accessibility bus" % pid)
        for depth, node in walk(app):
            print(describe(depth, node))
        return 0
    if command in ("value", "set-value"):
        v = value_of(find(pid, argv[3], argv[4]))
        if v is None:
            sys.exit("%r has no value" % argv[4])
        if command == "value":
            print("%g %g %g" % (v.currentValue, v.minimumValue, v.maximumValue))
        else:
            v.currentValue = float(argv[5])
        return 0
    if command == "watch":
        return watch(pid, argv[3], argv[4], argv[5], float(argv[6]))
    if command == "watch-focus":
        return watch_focus(pid, float(argv[3]), int(argv[4]))
    if command == "focused":
        app = application(pid)
        if app is None:
            sys.exit("no application with process id %d on the accessibility bus" % pid)
        found = ["%s | %s" % (node.getRoleName(), node.name)
                 for _, node in walk(app) if is_focused(node)]
        print("\n".join(found))
        return 0
    if command == "action":
        a = actions_of(find(pid, argv[3], argv[4]))
        names = [a.getName(i) for i in range(a.nActions)] if a is not None else []
        if argv[5] not in names:
            sys.exit("%r has no action %r (it has %s)" % (argv[4], argv[5], names))
        if not a.doAction(names.index(argv[5])):
            sys.exit("the action %r of %r was refused" % (argv[5], argv[4]))
        return 0
    sys.exit(2)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
