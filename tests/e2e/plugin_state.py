"""Writes a jalv state folder (jalv -l FOLDER) that hands the LV2 plug-in a state as
its host would: the plug-in's state document, in the framework's own base-64 text
under the plug-in's state property.
Usage: plugin_state.py FOLDER PLUGIN_URI STATE_XML"""

import os
import sys

# The framework's base 64: the byte count, a dot, then six bits a character, least significant first.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def framework_base64(data):
    bits = int.from_bytes(data, "little")
    return f"{len(data)}." + "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))


folder, uri, document = sys.argv[1:4]
os.makedirs(folder, exist_ok=True)
prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")
with open(os.path.join(folder, "manifest.ttl"), "w") as manifest:
    manifest.write(prefixes + f"<state.ttl> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:seeAlso <state.ttl> .\n")
with open(os.path.join(folder, "state.ttl"), "w") as state:
    state.write(prefixes + f"<> a pset:Preset ; lv2:appliesTo <{uri}> ;\n"
                f"    state:state [ <{uri}:StateString> \"{framework_base64(document.encode())}\" ] .\n")
