#!/usr/bin/env python3
"""Checks the exported JSON Schema with a validator that we did not write.

usage: check_schema.py CARVANTA_SCHEMA_DUMP CASES_JSON

1. The document of `carvantaSchemaDump` must pass the draft 2020-12 meta-schema
   check, both through the jsonschema library and through its command line
   (`python3 -m jsonschema -i EMPTY FILE`).
2. Every case {"why", "record", "input", "valid"} of CASES_JSON is validated by
   jsonschema against "#/$defs/<record>" and by our records
   (`carvantaSchemaDump --check`); both verdicts must equal "valid".
"""
import json
import os
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout


def main(dump, cases_path):
    text = run(dump)
    schema = json.loads(text)
    Draft202012Validator.check_schema(schema)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "carvanta.schema.json")
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        instance = os.path.join(folder, "empty.json")
        with open(instance, "w", encoding="utf-8") as out:
            out.write("{}")
        # The command line checks the schema against its meta-schema before the instance.
        cli = subprocess.run([sys.executable, "-m", "jsonschema", "-i", instance, path], capture_output=True, text=True)
        if cli.returncode != 0:
            print("meta-schema check of the command line failed:", cli.stdout, cli.stderr)
            return 1

    with open(cases_path, encoding="utf-8") as f:
        cases = json.load(f)
    ours = json.loads(run(dump, "--check", cases_path))
    if len(ours) != len(cases):
        print("carvantaSchemaDump --check gave", len(ours), "outcomes for", len(cases), "cases")
        return 1

    passed = failed = 0
    for case, our in zip(cases, ours):
        if case["record"] not in schema["$defs"]:
            print("FAIL", case["why"], "- no definition", case["record"])
            failed += 1
            continue
        validator = Draft202012Validator({"$defs": schema["$defs"], "$ref": "#/$defs/" + case["record"]})
        theirs = validator.is_valid(case["input"])
        if theirs == our["valid"] == case["valid"]:
            passed += 1
        else:
            failed += 1
            print("FAIL", case["why"], "- expected", case["valid"], "jsonschema", theirs, "ours", our["valid"],
                  json.dumps(our["errors"]))
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
