#!/usr/bin/env python3
"""Summary of a benchmark report (scripts/bench.sh): for each benchmark of each
program's Google Benchmark JSON, the median and the spread (min to max) of its
times and counters over the repetitions, as a Markdown table per program.

    python3 scripts/bench_summary.py build/release/bench-report/<run>
"""
import json
import pathlib
import sys

TIME_KEYS = ("real_time", "cpu_time")
SKIP_KEYS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
             "repetitions", "repetition_index", "threads", "iterations", "time_unit",
             "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}


def number(value):
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 1000:
        return f"{value:,.0f}".replace(",", " ")
    if magnitude >= 100:
        return f"{value:.0f}"
    if magnitude >= 10:
        return f"{value:.1f}"
    if magnitude >= 1:
        return f"{value:.2f}"
    return f"{value:.3g}"


def spread(values):
    median = values.get("median")
    runs = values.get("runs", [])
    low = values.get("min", min(runs) if len(runs) > 1 else None)
    high = values.get("max", max(runs) if len(runs) > 1 else None)
    if median is None:  # one run: its value
        return number(values["value"])
    if low is None or high is None:
        return number(median)
    return f"{number(median)} ({number(low)} to {number(high)})"


def summarise(path):
    data = json.loads(path.read_text())
    rows = {}  # run name -> {key -> {statistic -> value}}
    order = []
    for entry in data.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if name not in rows:
            rows[name] = {}
            order.append(name)
        if entry.get("error_occurred"):
            rows[name]["error"] = {"value": entry.get("error_message", "error")}
            continue
        statistic = entry.get("aggregate_name") if entry.get("run_type") == "aggregate" else None
        unit = entry.get("time_unit", "ns")
        for key, value in entry.items():
            if key in SKIP_KEYS or not isinstance(value, (int, float)):
                continue
            label = f"{key} ({unit})" if key in TIME_KEYS else key
            values = rows[name].setdefault(label, {})
            if statistic:
                values[statistic] = value
            else:  # one repetition: kept for the spread where no aggregate gives it
                values.setdefault("runs", []).append(value)
                values["value"] = value
    lines = [f"### {path.stem}", "", "| benchmark | figure | median (min to max) |", "|---|---|---|"]
    for name in order:
        for key, values in rows[name].items():
            if key == "error":
                lines.append(f"| {name} | error | {values['value']} |")
            else:
                lines.append(f"| {name} | {key} | {spread(values)} |")
    return "\n".join(lines) + "\n"


def medians(path):
    """{run name: {key: (median, min, max)}} of a program's JSON."""
    data = json.loads(path.read_text())
    runs = {}
    for entry in data.get("benchmarks", []):
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"])
        figures = runs.setdefault(name, {})
        for key, value in entry.items():
            if key in SKIP_KEYS or not isinstance(value, (int, float)):
                continue
            if entry.get("run_type") == "aggregate":
                figures.setdefault(key, {})[entry["aggregate_name"]] = value
            else:
                figures.setdefault(key, {}).setdefault("runs", []).append(value)
                figures[key]["value"] = value
    return runs


def tavrin_against_libmodbus(report):
    """tavrin and libmodbus's master side by side, one row per line setting."""
    path = report / "tavrin-bench.json"
    if not path.exists():
        return ""
    runs = medians(path)

    def figure(name, key):
        values = runs.get(name, {}).get(key)
        return spread(values) if values else "-"

    lines = ["### tavrin against libmodbus's master, same paced line", "",
             "tx/s: transactions a second; of limit: of the line's limit with the "
             "master's silence (tavrin) or without it (libmodbus, which keeps none); "
             "per CPU-s: transactions per CPU-second of the master's thread; "
             "too soon: the share of the master's requests that came less than a frame "
             "silence after the reply. Median (min to max) of the repetitions.", "",
             "| line | line limit /s in tavrin's run (without the master's silence) | tavrin, host waiting: tx/s, of limit, per CPU-s, too soon "
             "| tavrin, 1 ms PLC cycle: tx/s, of limit | libmodbus: tx/s, of limit, per CPU-s, "
             "too soon |",
             "|---|---|---|---|---|"]
    for baud in (9600, 115200):
        for registers in (10, 47):
            for bits in (10, 11):
                key = f"baud:{baud}/registers:{registers}/bits:{bits}"
                waiting = f"BM_Tavrin/{key}/cycle_us:0/real_time"
                plc = f"BM_Tavrin/{key}/cycle_us:1000/real_time"
                peer = f"BM_Libmodbus/{key}/real_time"
                if waiting not in runs and peer not in runs:
                    continue
                framing = "8N1" if bits == 10 else "8E1"
                cycle = (f"{figure(plc, 'tx_per_s')}, {figure(plc, 'of_limit')}"
                         if plc in runs else "-")
                lines.append(
                    f"| {baud} {framing}, {registers} registers "
                    f"| {figure(waiting, 'limit_per_s')} ({figure(waiting, 'limit_without_silence_per_s')}) "
                    f"| {figure(waiting, 'tx_per_s')}, {figure(waiting, 'of_limit')}, "
                    f"{figure(waiting, 'tx_per_cpu_s')}, {figure(waiting, 'too_soon')} "
                    f"| {cycle} "
                    f"| {figure(peer, 'tx_per_s')}, {figure(peer, 'of_limit_without_silence')}, "
                    f"{figure(peer, 'tx_per_cpu_s')}, {figure(peer, 'too_soon')} |")
    return "\n".join(lines) + "\n"


def main():
    report = pathlib.Path(sys.argv[1])
    print(f"# Benchmark report {report.name}\n")
    machine = report / "machine.txt"
    if machine.exists():
        print("```\n" + machine.read_text().rstrip() + "\n```\n")
    comparison = tavrin_against_libmodbus(report)
    if comparison:
        print(comparison)
    for path in sorted(report.glob("*.json")):
        try:
            print(summarise(path))
        except (ValueError, KeyError) as error:
            print(f"### {path.stem}\n\nunreadable: {error}\n")


if __name__ == "__main__":
    main()
