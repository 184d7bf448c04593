#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stands in for udisks2 on a private bus: one card, its file system mounted where the test
says, and its drive. Each method call is appended to the record file as
"Interface.Method object-path arguments"; --fail answers one method with an error."""
import argparse
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SERVICE = "org.freedesktop.UDisks2"
PREFIX = "org.freedesktop.UDisks2."
MANAGER = "/org/freedesktop/UDisks2/Manager"
# udisks2 escapes each character of a device name other than a letter, digit or "_".
BLOCK = "/org/freedesktop/UDisks2/block_devices/card_2d0"
DRIVE = "/org/freedesktop/UDisks2/drives/Card_Reader_0815"
BUSY = ("org.freedesktop.UDisks2.Error.DeviceBusy",
        "Error unmounting /dev/card-0: target is busy")

NODE = Gio.DBusNodeInfo.new_for_xml("""<node>
<interface name="org.freedesktop.UDisks2.Manager">
  <method name="GetBlockDevices">
    <arg name="options" type="a{sv}" direction="in"/>
    <arg name="block_objects" type="ao" direction="out"/>
  </method>
</interface>
<interface name="org.freedesktop.UDisks2.Block">
  <property name="Device" type="ay" access="read"/>
  <property name="Drive" type="o" access="read"/>
</interface>
<interface name="org.freedesktop.UDisks2.Filesystem">
  <method name="Unmount"><arg name="options" type="a{sv}" direction="in"/></method>
  <property name="MountPoints" type="aay" access="read"/>
</interface>
<interface name="org.freedesktop.UDisks2.Drive">
  <method name="PowerOff"><arg name="options" type="a{sv}" direction="in"/></method>
  <property name="Removable" type="b" access="read"/>
  <property name="Ejectable" type="b" access="read"/>
  <property name="CanPowerOff" type="b" access="read"/>
</interface>
</node>""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("--mount", required=True, help="where the card's file system is mounted")
    parser.add_argument("--record", required=True)
    parser.add_argument("--fail", help="the method answered with an error")
    parser.add_argument("--fixed", action="store_true", help="a drive that is not removable")
    parser.add_argument("--no-power-off", action="store_true")
    args = parser.parse_args()

    properties = {
        "Block": {"Device": GLib.Variant("ay", b"/dev/card-0\0"),
                  "Drive": GLib.Variant("o", DRIVE)},
        "Filesystem": {"MountPoints": GLib.Variant("aay", [args.mount.encode() + b"\0"])},
        "Drive": {"Removable": GLib.Variant("b", not args.fixed),
                  "Ejectable": GLib.Variant("b", False),
                  "CanPowerOff": GLib.Variant("b", not args.no_power_off)},
    }

    def called(_bus, _sender, path, interface, method, parameters, invocation):
        name = interface[len(PREFIX):] + "." + method
        with open(args.record, "a", encoding="utf-8") as record:
            record.write(f"{name} {path} {parameters.print_(False)}\n")
        if method == args.fail:
            invocation.return_dbus_error(*BUSY)
        elif method == "GetBlockDevices":
            invocation.return_value(GLib.Variant("(ao)", ([BLOCK],)))
        else:
            invocation.return_value(None)

    def get(_bus, _sender, _path, interface, name):
        return properties[interface[len(PREFIX):]][name]

    bus = Gio.DBusConnection.new_for_address_sync(
        args.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    for path, interfaces in ((MANAGER, ["Manager"]), (BLOCK, ["Block", "Filesystem"]),
                             (DRIVE, ["Drive"])):
        for interface in interfaces:
            bus.register_object(path, NODE.lookup_interface(PREFIX + interface), called, get, None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "RequestName", GLib.Variant("(su)", (SERVICE, 4)), None,
                  Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
