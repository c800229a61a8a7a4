#!/usr/bin/env python3
"""Generates the constants table's and the package table's C++ code from their source tables.

Usage: generate_constants.py ConstantsTable.csv CommandIds.csv OUTPUT_DIR
       generate_constants.py --packages PackageIds.csv OUTPUT_DIR

The first form writes OUTPUT_DIR/game/ConstantsGenerated.h and
OUTPUT_DIR/game/ConstantsGenerated.cpp:
- `ConstantValues`: every row that has the same value in all five languages as a
  compile-time constant of the row's name (16.16 rows also as `<name>Real`, the real
  number they stand for);
- `CommandIdValues`: every command id as a compile-time constant;
- `Constants` and its five language classes, one virtual getter `<name>Fct` per row, in
  ASCII order of the row names;
- `kConstantsRows`: the rows with their getters and per-language values (for checks).

The second form writes OUTPUT_DIR/songs/PackageIdsGenerated.h, included by the game's code,
the bundle's package descriptions and the tests alike:
- `PackageIds`: every package of the game library as a PackageId (signed: the id of a
  package kept once per language is negative), named for its content description
  ("menu-fonts" is `PackageIds::kMenuFonts`);
- `packages`: the same ids unsigned, as the bundle writes them, and `packages::kNames`,
  every package's name and id (for checks);
- `<Package>Entries`: the entries that code and content both take by number
  (`MenuFontsEntries::kTip`).

Any fault in the tables (a bad name, a duplicate, a value outside 32 bits, a command id
outside 16 bits, a shared command value that is not a declared alias, a package id whose
slot is outside the library or taken, an entry outside 0..32767 or of no package) stops
the build with a message naming the file and line.
"""

import csv
import os
import re
import sys

LANGUAGES = ["German", "English", "Spanish", "French", "Italian"]
NAME = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")
INT32 = (-(2**31), 2**31 - 1)
INT16 = (-(2**15), 2**15 - 1)


class TableError(Exception):
    pass


def read_rows(path, header):
    """The data rows of a table as (line number, dict); comments and blank lines skipped."""
    rows = []
    with open(path, newline="", encoding="utf-8") as f:
        lines = [(i + 1, l) for i, l in enumerate(f) if l.strip() and not l.startswith("#")]
    if not lines:
        raise TableError(f"{path}: empty table")
    first_line, first = lines[0]
    if next(csv.reader([first])) != header:
        raise TableError(f"{path}:{first_line}: header must be {','.join(header)}")
    for number, text in lines[1:]:
        fields = next(csv.reader([text]))
        if len(fields) != len(header):
            raise TableError(f"{path}:{number}: {len(header)} columns expected")
        rows.append((number, dict(zip(header, (x.strip() for x in fields)))))
    return rows


def parse_int(path, number, text, bounds):
    if not re.fullmatch(r"-?\d+", text):
        raise TableError(f"{path}:{number}: '{text}' is not an integer")
    value = int(text)
    if not bounds[0] <= value <= bounds[1]:
        raise TableError(f"{path}:{number}: {value} is outside {bounds[0]}..{bounds[1]}")
    return value


def load(constants_path, commands_path):
    """Rows as dicts: name, values (German, English, Spanish, French, Italian), fixed, command."""
    rows = {}

    def add(path, number, row):
        if not NAME.match(row["name"]):
            raise TableError(f"{path}:{number}: bad row name '{row['name']}'")
        if row["name"] in rows:
            raise TableError(f"{path}:{number}: row '{row['name']}' given twice")
        rows[row["name"]] = row

    header = ["name", "base", "german", "spanish", "french", "italian", "fixed", "source"]
    for number, r in read_rows(constants_path, header):
        if r["name"].startswith("cmd"):
            raise TableError(f"{constants_path}:{number}: command ids belong in {commands_path}")
        base = parse_int(constants_path, number, r["base"], INT32)
        own = {}
        for language in ("german", "spanish", "french", "italian"):
            text = r[language]
            own[language] = base if text == "" else parse_int(constants_path, number, text, INT32)
        if r["fixed"] not in ("", "16.16"):
            raise TableError(f"{constants_path}:{number}: fixed must be empty or 16.16")
        if r["source"] not in ("table", "screen", "unset"):
            raise TableError(f"{constants_path}:{number}: source must be table, screen or unset")
        values = [own["german"], base, own["spanish"], own["french"], own["italian"]]
        add(constants_path, number,
            {"name": r["name"], "values": values, "fixed": r["fixed"] == "16.16", "command": False})

    by_value = {}
    aliases = []
    for number, r in read_rows(commands_path, ["name", "value", "alias"]):
        if not r["name"].startswith("cmd"):
            raise TableError(f"{commands_path}:{number}: command names begin with cmd")
        # Selections and soft keys keep command ids in a signed 16-bit field.
        value = parse_int(commands_path, number, r["value"], INT16)
        add(commands_path, number,
            {"name": r["name"], "values": [value] * 5, "fixed": False, "command": True})
        if r["alias"]:
            aliases.append((number, r["name"], r["alias"], value))
        else:
            if value in by_value:
                raise TableError(f"{commands_path}:{number}: value {value} is already "
                                 f"{by_value[value]}; mark an alias in the alias column")
            by_value[value] = r["name"]
    for number, name, target, value in aliases:
        other = rows.get(target)
        if other is None or not other["command"] or other["values"][0] != value:
            raise TableError(f"{commands_path}:{number}: {name} must alias a command of value {value}")
    return [rows[name] for name in sorted(rows)]  # ASCII order: capitals first


def real_literal(value):
    return repr(value / 65536.0) + "f"


def generate(rows):
    per_language = [r for r in rows if len(set(r["values"])) > 1]
    commands = [r for r in rows if r["command"]]
    plain = [r for r in rows if not r["command"] and len(set(r["values"])) == 1]
    h = []
    w = h.append
    w("// Generated from game/ConstantsTable.csv and game/CommandIds.csv by")
    w("// scripts/generate_constants.py. Edit the tables, not this file.")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("")
    w("// Every row whose value is the same in all five languages, as a compile-time constant.")
    w("struct ConstantValues {")
    for r in plain:
        w(f"    static constexpr int32_t {r['name']} = {r['values'][1]};")
    w("    // 16.16 fixed-point rows as the real numbers they stand for.")
    for r in plain:
        if r["fixed"]:
            w(f"    static constexpr float {r['name']}Real = {real_literal(r['values'][1])};")
    w("};")
    w("")
    w("// The command ids.")
    w("struct CommandIdValues {")
    for r in commands:
        w(f"    static constexpr int32_t {r['name']} = {r['values'][1]};")
    w("};")
    w("")
    w("// The base table: one getter per row, answering the base (English) value.")
    w("class Constants : public ConstantValues, public CommandIdValues {")
    w("public:")
    w(f"    static constexpr int32_t kRowCount = {len(rows)};")
    w(f"    static constexpr int32_t kCommandCount = {len(commands)};")
    w(f"    static constexpr int32_t kLanguageRowCount = {len(per_language)};")
    w("")
    w("    Constants() = default;")
    w("    Constants(const Constants&) = delete;")
    w("    Constants& operator=(const Constants&) = delete;")
    w("    virtual ~Constants();")
    w("")
    for r in rows:
        w(f"    virtual int32_t {r['name']}Fct() const;")
    w("};")
    for index, language in enumerate(LANGUAGES):
        w("")
        w(f"class Constants{language} : public Constants {{")
        w("public:")
        for r in per_language:
            if r["values"][index] != r["values"][1]:
                w(f"    int32_t {r['name']}Fct() const override;")
        w("};")
    w("")
    w("// One row of the table: its getter and its value in each language (German, English,")
    w("// Spanish, French, Italian).")
    w("struct ConstantsRow {")
    w("    const char* name;")
    w("    int32_t (Constants::*getter)() const;")
    w("    int32_t values[5];")
    w("    bool fixed;")
    w("    bool command;")
    w("};")
    w(f"extern const ConstantsRow kConstantsRows[{len(rows)}];")

    c = []
    w = c.append
    w("// Generated from game/ConstantsTable.csv and game/CommandIds.csv by")
    w("// scripts/generate_constants.py. Edit the tables, not this file.")
    w('#include "game/ConstantsGenerated.h"')
    w("")
    w("Constants::~Constants() = default;")
    w("")
    for r in rows:
        value = r["values"][1]
        source = str(value) if r in per_language else r["name"]
        w(f"int32_t Constants::{r['name']}Fct() const {{ return {source}; }}")
    for index, language in enumerate(LANGUAGES):
        for r in per_language:
            if r["values"][index] != r["values"][1]:
                w(f"int32_t Constants{language}::{r['name']}Fct() const "
                  f"{{ return {r['values'][index]}; }}")
    w("")
    w(f"const ConstantsRow kConstantsRows[{len(rows)}] = {{")
    for r in rows:
        values = ", ".join(str(v) for v in r["values"])
        fixed = "true" if r["fixed"] else "false"
        command = "true" if r["command"] else "false"
        w(f'    {{"{r["name"]}", &Constants::{r["name"]}Fct, {{{values}}}, {fixed}, {command}}},')
    w("};")
    return "\n".join(h) + "\n", "\n".join(c) + "\n"


# The game library: 138 slots; an id is the slot (bits 0-14), the library entry (bits 15-29)
# and bit 31 for a package kept once per language (its entry then names the first of five).
SLOT_COUNT = 138
KEBAB = re.compile(r"^[a-z][a-z0-9]*(-[a-z0-9]+)*$")
ENTRY_RANGE = (0, 2**15 - 1)


def camel(name):
    """The C++ form of a kebab-case name: "menu-fonts" is MenuFonts."""
    return "".join(part[:1].upper() + part[1:] for part in name.split("-"))


def parse_id(path, number, text):
    if not re.fullmatch(r"0x[0-9a-f]{1,8}|\d+", text):
        raise TableError(f"{path}:{number}: '{text}' is not a package id (0x followed by "
                         f"lower-case hex digits, or decimal)")
    value = int(text, 0)
    if value > 2**32 - 1:
        raise TableError(f"{path}:{number}: {text} is outside 32 bits")
    return value


def load_packages(path):
    """Packages as dicts (name, id, entries: [(name, value)]) in table order."""
    packages = {}
    by_slot = {}
    by_cpp = {}
    entry_rows = []
    for number, r in read_rows(path, ["package", "entry", "value"]):
        if not KEBAB.match(r["package"]):
            raise TableError(f"{path}:{number}: bad package name '{r['package']}'")
        if r["entry"]:
            entry_rows.append((number, r))
            continue
        name = r["package"]
        if name in packages:
            raise TableError(f"{path}:{number}: package '{name}' given twice")
        value = parse_id(path, number, r["value"])
        slot = value & 0x7fff
        entry = (value >> 15) & 0x7fff
        if value & 0x40000000 or slot >= SLOT_COUNT:
            raise TableError(f"{path}:{number}: {r['value']} names no slot of the library "
                             f"(0 to {SLOT_COUNT - 1}, bit 30 clear)")
        if not value & 0x80000000 and entry != slot:
            raise TableError(f"{path}:{number}: {r['value']}: a package of one language "
                             f"has its entry equal to its slot")
        if slot in by_slot:
            raise TableError(f"{path}:{number}: slot {slot} is already '{by_slot[slot]}'")
        if camel(name) in by_cpp:
            raise TableError(f"{path}:{number}: '{name}' has the C++ name of "
                             f"'{by_cpp[camel(name)]}'")
        by_slot[slot] = name
        by_cpp[camel(name)] = name
        packages[name] = {"name": name, "id": value, "entries": []}
    for number, r in entry_rows:
        package = packages.get(r["package"])
        if package is None:
            raise TableError(f"{path}:{number}: no package '{r['package']}' in the table")
        if not KEBAB.match(r["entry"]):
            raise TableError(f"{path}:{number}: bad entry name '{r['entry']}'")
        value = parse_int(path, number, r["value"], ENTRY_RANGE)
        for other, other_value in package["entries"]:
            if camel(other) == camel(r["entry"]):
                raise TableError(f"{path}:{number}: entry '{r['entry']}' of "
                                 f"'{r['package']}' given twice")
            if other_value == value:
                raise TableError(f"{path}:{number}: entry {value} of '{r['package']}' is "
                                 f"already '{other}'")
        package["entries"].append((r["entry"], value))
    return list(packages.values())


def generate_packages(packages):
    h = []
    w = h.append
    w("// Generated from songs/PackageIds.csv by scripts/generate_constants.py. Edit the table,")
    w("// not this file.")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("")
    w("// The packages of the game library by the names of their content descriptions, as the")
    w("// game reads them: a package id is a signed 32-bit number (PackageId), so the id of a")
    w("// package kept once per language (bit 31 set) is negative.")
    w("struct PackageIds {")
    for p in packages:
        value = p["id"]
        literal = (f"static_cast<int32_t>({value:#x}u)" if value & 0x80000000
                   else f"{value:#x}" if value else "0")
        w(f"    static constexpr int32_t k{camel(p['name'])} = {literal};")
    w("};")
    w("")
    w("// The same ids unsigned, as the bundle's package descriptions write them.")
    w("namespace packages {")
    for p in packages:
        w(f"inline constexpr uint32_t k{camel(p['name'])} = {p['id']:#x}u;")
    w("")
    w("// Every package of the table, by name and id, in the table's order.")
    w("struct Named {")
    w("    const char* name;")
    w("    uint32_t id;")
    w("};")
    w(f"inline constexpr Named kNames[{len(packages)}] = {{")
    for p in packages:
        w(f'    {{"{p["name"]}", {p["id"]:#x}u}},')
    w("};")
    w("} // namespace packages")
    for p in packages:
        if not p["entries"]:
            continue
        w("")
        w(f"// The entries of {p['name']} that code and content both take by number.")
        w(f"struct {camel(p['name'])}Entries {{")
        for name, value in p["entries"]:
            w(f"    static constexpr int32_t k{camel(name)} = {value};")
        w("};")
    return "\n".join(h) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) == 4 and argv[1] == "--packages":
        try:
            packages = load_packages(argv[2])
        except (TableError, OSError) as error:
            print(f"error: {error}", file=sys.stderr)
            return 1
        out = os.path.join(argv[3], "songs")
        os.makedirs(out, exist_ok=True)
        write_if_changed(os.path.join(out, "PackageIdsGenerated.h"), generate_packages(packages))
        return 0
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        rows = load(argv[1], argv[2])
    except (TableError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    header, source = generate(rows)
    out = os.path.join(argv[3], "game")
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "ConstantsGenerated.h"), header)
    write_if_changed(os.path.join(out, "ConstantsGenerated.cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
