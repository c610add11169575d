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


def main():
    report = pathlib.Path(sys.argv[1])
    print(f"# Benchmark report {report.name}\n")
    machine = report / "machine.txt"
    if machine.exists():
        print("```\n" + machine.read_text().rstrip() + "\n```\n")
    for path in sorted(report.glob("*.json")):
        try:
            print(summarise(path))
        except (ValueError, KeyError) as error:
            print(f"### {path.stem}\n\nunreadable: {error}\n")


if __name__ == "__main__":
    main()
