#!/usr/bin/python3
"""Prints the tables of bench/reading.sh in Markdown: per workbook, each
reader's median time, range and peak memory, and its median against the
first reader's (vennara-cli stat); then the ratios the targets are set
in: FreeXL against vennara-cli and its memory against the file for a .xls,
vennara-cli against the inflate-only floor and openpyxl against vennara-cli
for a .xlsx.

usage: reading_table.py RESULTS_DIR NAME...   (NAME.json, NAME.rss, NAME.size each)
"""
import json
import os
import sys


def reader_name(command):
    """A short name: the program, and openpyxl or xlrd for the Python peer."""
    words = command.split()
    if words[0] == "taskset":
        return "vennara-cli, one core"
    if words[0].endswith("python3"):
        return words[2]
    return os.path.basename(words[0])


def table(directory, name):
    with open(os.path.join(directory, name + ".json")) as f:
        results = json.load(f)["results"]
    with open(os.path.join(directory, name + ".rss")) as f:
        rss = dict(reversed(line.rstrip("\n").split("\t", 1)) for line in f if "\t" in line)
    with open(os.path.join(directory, name + ".size")) as f:
        size = int(f.read())
    print("\n### %s (%.1f MiB)\n" % (name, size / 2**20))
    print("| reader | median | min–max | peak RSS | time ÷ vennara-cli's |")
    print("|---|---|---|---|---|")
    medians = {}
    for result in results:
        command = result["command"]
        peak = int(rss.get(command, "0")) / 1024
        medians[reader_name(command)] = result["median"]
        print("| %s | %.3f s | %.3f–%.3f s | %.1f MiB | %.2f |" % (
            reader_name(command), result["median"], result["min"], result["max"], peak,
            result["median"] / results[0]["median"]))
    cli = medians["vennara-cli"]
    peak = int(rss[results[0]["command"]]) * 1024 / size
    if "freexl_stat" in medians:
        print("\nFreeXL ÷ vennara-cli: %.2f; vennara-cli's peak memory: %.2f× the file"
              % (medians["freexl_stat"] / cli, peak))
    else:
        print("\nvennara-cli ÷ floor: %.2f, on one core %.2f; openpyxl ÷ vennara-cli: %.1f"
              % (cli / medians["inflate_floor"], medians["vennara-cli, one core"] / medians["inflate_floor"],
                 medians["openpyxl"] / cli))


if __name__ == "__main__":
    for name in sys.argv[2:]:
        table(sys.argv[1], name)
