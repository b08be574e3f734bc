#!/usr/bin/env python3
"""Checks answers of `result` for scenario jobs with a validator that we did not write.

usage: check_result_schema.py CARVANTA_SCHEMA_DUMP ANSWER_JSON...

Each ANSWER_JSON holds the answer of `result` for a job of solveScenario in
status solution. With the schema of `carvantaSchemaDump`, jsonschema must accept
the answer as a ProblemAnswer, and the job's results as well as the document's
`results.native` as the results record of the request kind of the problem
(tsp: TspResults; tpp: TppResults; vrp and pdp: VrpResults; cpp: CppResults; mincostflow, maxflow
and shortestpath: FlowResults; multicommodity, multimodal and multistagewlp:
their own records; wlp, pmedian and pcentre: LocationResults; scp and mcp:
CoveringResults; contpmedian and contpcentre: ContLocationResults).

An argument KIND:ANSWER_JSON names the answer of `result` for a job of `solve`
of that request kind: its results must fit the kind's results record (tpp:
TppResults; contpmedian and contpcentre: ContLocationResults).
"""
import json
import subprocess
import sys

from jsonschema import Draft202012Validator

RESULTS = {"tsp": "TspResults", "vrp": "VrpResults", "pdp": "VrpResults", "cpp": "CppResults", "tpp": "TppResults",
           "mincostflow": "FlowResults", "maxflow": "FlowResults", "shortestpath": "FlowResults",
           "multicommodity": "MultiCommodityResults", "multimodal": "MultiModalResults",
           "multistagewlp": "MultiStageWlpResults",
           "wlp": "LocationResults", "pmedian": "LocationResults", "pcentre": "LocationResults",
           "scp": "CoveringResults", "mcp": "CoveringResults",
           "contpmedian": "ContLocationResults", "contpcentre": "ContLocationResults"}


def validator(schema, record):
    return Draft202012Validator({"$defs": schema["$defs"], "$ref": "#/$defs/" + record})


def main(dump, paths):
    schema = json.loads(subprocess.run([dump], check=True, capture_output=True, text=True).stdout)
    failed = 0
    for arg in paths:
        kind, _, path = arg.partition(":") if arg.split(":", 1)[0] in RESULTS else ("", "", arg)
        with open(path, encoding="utf-8") as f:
            answer = json.load(f)
        if kind:
            checks = [(RESULTS[kind], answer["results"], "the job's results")]
        else:
            kind = answer["solution"]["problem"]["type"]
            checks = [("ProblemAnswer", answer, "the answer"),
                      (RESULTS[kind], answer["results"], "the job's results"),
                      (RESULTS[kind], answer["solution"]["results"]["native"], "the document's native results")]
        for record, value, what in checks:
            errors = sorted(validator(schema, record).iter_errors(value), key=lambda e: list(e.path))
            for error in errors:
                failed += 1
                print(f"FAIL {path}: {what} as {record}: {list(error.path)}: {error.message}")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
