"""What the compositor of cmake/wayland-display.sh shows from outside, over
its session bus, as a remote desktop client sees it (run with Debian's
/usr/bin/python3 and its python3-gi):
  mutter-remote.py DIR mode           print its monitor's mode in force, as WIDTHxHEIGHT
                                      (asked of the holder below while one runs)
  mutter-remote.py DIR hold CMD...    run CMD while a remote desktop session gives
                                      the seat a pointer (headless, it has none);
                                      exits with CMD's status
  mutter-remote.py DIR move DX DY     move that pointer by DX, DY, as a mouse does
A session belongs to the bus connection that made it, so moves go through
the holder: it listens on DIR/remote.sock while CMD runs. It answers the mode
too: a command in a user namespace of its own (the i686 lane's, under qemu)
can reach neither the compositor's process nor its bus, but the socket.
"""
import os
import socket
import subprocess
import sys
import threading

from gi.repository import Gio, GLib

MUTTER = "org.gnome.Mutter"


def compositor(folder):
    """The pid of the compositor started in FOLDER, and its environment."""
    try:
        with open(os.path.join(folder, "mutter.pid")) as f:
            leader = f.read().strip()
    except OSError:
        leader = None
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        command = stat[stat.index("(") + 1:stat.rindex(")")]
        group = stat[stat.rindex(")") + 2:].split()[2]
        if command == "mutter" and group == leader:
            return entry, dict(v.decode().split("=", 1) for v in environ if b"=" in v)
    sys.exit("mutter-remote: no compositor of %s found" % folder)


def elsewhere(pid):
    """Whether the compositor runs in a user namespace of its own: its bus
    then takes only clients of that namespace (it checks the user a client
    claims against the one the kernel names)."""
    return os.readlink("/proc/%s/ns/user" % pid) != os.readlink("/proc/self/ns/user")


def connect(folder):
    pid, environ = compositor(folder)
    address = environ.get("DBUS_SESSION_BUS_ADDRESS", "")
    if not address:
        sys.exit("mutter-remote: the compositor of %s has no session bus" % folder)
    # Its socket may lie in a /tmp of the compositor's own mount namespace:
    # reached through its root, unless this process has joined it.
    if os.readlink("/proc/%s/ns/mnt" % pid) != os.readlink("/proc/self/ns/mnt"):
        address = address.replace("unix:path=/", "unix:path=/proc/%s/root/" % pid, 1)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def joined(folder, verb, **options):
    """Starts this script's VERB where it can reach the compositor's bus: in
    its user and mount namespaces when it has its own (as their owner may;
    the script read through a descriptor, since that /tmp is another)."""
    pid, _ = compositor(folder)
    script = os.open(os.path.abspath(__file__), os.O_RDONLY)
    command = [sys.executable, "/proc/self/fd/%d" % script, folder, verb]
    if elsewhere(pid):
        command = ["nsenter", "--target", pid, "--user", "--mount", "--preserve-credentials"] + command
    try:
        return subprocess.Popen(command, pass_fds=(script,), **options)
    finally:
        os.close(script)


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync(MUTTER + "." + interface.split(".")[0], path, MUTTER + "." + interface, method, args,
                         reply and GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None)


def current_mode(bus):
    state = call(bus, "/org/gnome/Mutter/DisplayConfig", "DisplayConfig", "GetCurrentState").unpack()
    for monitor in state[1]:
        for mode_id, width, height, _rate, _scale, _scales, properties in monitor[1]:
            if properties.get("is-current"):
                return "%dx%d" % (width, height)
    raise LookupError("no mode in force: %r" % (state,))


def mode(folder):
    try:
        print(current_mode(connect(folder)))
    except LookupError as error:
        sys.exit("mutter-remote: %s" % error)
    return 0


def held_mode(folder):
    """The mode as the holder listening on DIR/remote.sock reads it, or None
    when none listens there."""
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.settimeout(15)
    try:
        client.connect(os.path.join(folder, "remote.sock"))
        client.sendall(b"mode\n")
        answer = client.makefile().readline().split()
    except OSError:
        return None
    finally:
        client.close()
    if len(answer) != 2 or answer[0] != "ok":
        sys.exit("mutter-remote: mode: the holder answered %s" % (" ".join(answer) or "nothing"))
    return answer[1]


def serve(folder):
    """Gives the seat a pointer, says "ready", and moves it as asked on
    DIR/remote.sock until its standard input closes."""
    bus = connect(folder)
    path = call(bus, "/org/gnome/Mutter/RemoteDesktop", "RemoteDesktop", "CreateSession", None, "(o)").unpack()[0]
    call(bus, path, "RemoteDesktop.Session", "Start")
    # The virtual pointer joins the seat with its first event.
    call(bus, path, "RemoteDesktop.Session", "NotifyPointerMotionRelative", GLib.Variant("(dd)", (0.0, 0.0)))
    address = os.path.join(folder, "remote.sock")
    if os.path.exists(address):
        os.unlink(address)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(address)
    server.listen(4)

    def moves():
        while True:
            peer, _ = server.accept()
            with peer:
                words = peer.makefile().readline().split()
                try:
                    if words == ["mode"]:
                        peer.sendall(("ok %s\n" % current_mode(bus)).encode())
                        continue
                    call(bus, path, "RemoteDesktop.Session", "NotifyPointerMotionRelative",
                         GLib.Variant("(dd)", (float(words[0]), float(words[1]))))
                    peer.sendall(b"ok\n")
                except (GLib.Error, ValueError, IndexError, LookupError) as error:
                    peer.sendall(("failed: %s\n" % error).encode())

    threading.Thread(target=moves, daemon=True).start()
    print("ready", flush=True)
    sys.stdin.read()
    server.close()
    os.unlink(address)
    try:
        call(bus, path, "RemoteDesktop.Session", "Stop")
    except GLib.Error:
        pass  # the compositor is gone already
    return 0


def hold(folder, command):
    # The session lives as long as the server's connection: the server is a
    # child, ended by closing its input once COMMAND has ended.
    server = joined(folder, "serve", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    if server.stdout.readline().strip() != b"ready":
        server.wait()
        sys.exit("mutter-remote: the seat got no pointer")
    try:
        return subprocess.call(command)
    finally:
        server.stdin.close()
        server.wait()


def move(folder, dx, dy):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A holder that never answers is no answer, not a wait without end (its
    # own call to the compositor gives up after 10 s).
    client.settimeout(15)
    try:
        client.connect(os.path.join(folder, "remote.sock"))
    except OSError as error:
        sys.exit("mutter-remote: move: no pointer held (%s)" % error)
    try:
        client.sendall(("%s %s\n" % (dx, dy)).encode())
        answer = client.makefile().readline().strip()
    except OSError:
        answer = ""
    if answer != "ok":
        sys.exit("mutter-remote: move %s %s: %s" % (dx, dy, answer or "no answer"))
    return 0


def main(argv):
    usage = "usage: mutter-remote.py DIR mode | DIR hold CMD... | DIR move DX DY"
    if len(argv) < 3:
        sys.exit(usage)
    folder, verb = os.path.abspath(argv[1]), argv[2]
    if verb == "mode" and len(argv) == 3:
        held = held_mode(folder)
        if held is not None:
            print(held)
            return 0
        pid, _ = compositor(folder)
        return joined(folder, "inside-mode").wait() if elsewhere(pid) else mode(folder)
    if verb == "inside-mode" and len(argv) == 3:
        return mode(folder)
    if verb == "serve" and len(argv) == 3:
        return serve(folder)
    if verb == "hold" and len(argv) > 3:
        return hold(folder, argv[3:])
    if verb == "move" and len(argv) == 5:
        return move(folder, argv[3], argv[4])
    sys.exit(usage)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
