#!/usr/bin/env python3
"""Checks the scenario schema with a validator that we did not write.

usage: check_scenario_schema.py CARVANTA_SCHEMA_DUMP SCENARIO_FOLDER

1. The document of `carvantaSchemaDump --scenario` must pass the draft 2020-12
   meta-schema check, through the jsonschema library and through its command
   line, which also validates the first scenario file of the folder.
2. Every scenario file (*.crva) of SCENARIO_FOLDER must be valid for jsonschema
   and for our records (`carvantaSchemaDump --check`).
3. Every case {"why", "input", "valid"} of SCENARIO_FOLDER/schemaCases.json, when
   the folder has one (faults that the records' fields can see, not the document
   check), gets the verdict "valid" from both.
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout


def main(dump, folder):
    text = run(dump, "--scenario")
    schema = json.loads(text)
    Draft202012Validator.check_schema(schema)
    if next(iter(schema)) != "$schema" or schema["$schema"] != "https://json-schema.org/draft/2020-12/schema":
        print("the scenario schema does not begin with the draft 2020-12 $schema")
        return 1
    validator = Draft202012Validator(schema)

    files = sorted(glob.glob(os.path.join(folder, "*.crva")))
    if not files:
        print("no scenario files in", folder)
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "scenario.schema.json")
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        cli = subprocess.run([sys.executable, "-m", "jsonschema", "-i", files[0], path], capture_output=True, text=True)
        if cli.returncode != 0:
            print("the command line refused the schema or", files[0], ":", cli.stdout, cli.stderr)
            return 1

    cases = []
    for name in files:
        with open(name, encoding="utf-8") as f:
            cases.append({"why": os.path.basename(name), "input": json.load(f), "valid": True})
    table = os.path.join(folder, "schemaCases.json")
    if os.path.exists(table):
        with open(table, encoding="utf-8") as f:
            cases += json.load(f)

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "cases.json")
        with open(path, "w", encoding="utf-8") as out:
            json.dump([{"record": "Scenario", "input": c["input"]} for c in cases], out)
        ours = json.loads(run(dump, "--check", path))

    passed = failed = 0
    for case, our in zip(cases, ours):
        theirs = validator.is_valid(case["input"])
        if theirs == our["valid"] == case["valid"]:
            passed += 1
        else:
            failed += 1
            problems = [e.message for e in validator.iter_errors(case["input"])][:3]
            print("FAIL", case["why"], "- expected", case["valid"], "jsonschema", theirs, problems,
                  "ours", our["valid"], json.dumps(our["errors"])[:500])
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or len(ours) != len(cases) else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
