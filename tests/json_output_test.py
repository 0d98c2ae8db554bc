"""The JSON that --json writes, parsed with Python's json and checked against the facts the
demo generator reckons for the period (expected.json) and against the bulletin's figures;
a run without the option writes no JSON."""

import copy
import json
import os
import unittest

try:
    import jsonschema
except ImportError:  # Debian's python3-jsonschema; the schema test is skipped without it
    jsonschema = None

import web_support as ws


class JsonOfTheDemoBoard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = ws.make_tree()
        cls.json_path = os.path.join(os.path.dirname(cls.tree), "figures.json")
        cls.result = ws.run_program(cls.tree, "--json", cls.json_path)
        with open(cls.json_path, encoding="utf-8") as f:
            cls.doc = json.load(f)
        with open(os.path.join(cls.tree, "expected.json"), encoding="utf-8") as f:
            cls.facts = json.load(f)
        cls.bulletin = ws.bulletin_figures(cls.tree)

    @classmethod
    def tearDownClass(cls):
        ws.remove_tree(cls.tree)

    def test_run_completes(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertEqual(self.doc["format_version"], 1)
        self.assertEqual(self.doc["format_minor_version"], 1)
        self.assertEqual(self.doc["wrapped_counts"], [])

    def test_period_and_settings_match_the_facts(self):
        d, f = self.doc, self.facts
        self.assertEqual(d["period"], {"start": f["period_start"], "end": f["period_end"], "day_count": f["day_count"],
                                       "start_iso": iso(f["period_start"]), "end_iso": iso(f["period_end"])})
        s = f["settings"]
        self.assertEqual(d["settings"]["bulletin_number"], s["bulletin_number"])
        self.assertEqual(d["settings"]["high_category"], int(s["high_category"]))
        self.assertEqual(d["settings"]["show_popular_files"], int(s["show_popular_files"]) != 0)

    def test_system_figures_match_the_facts(self):
        sysst, f = self.doc["system_statistics"], self.facts
        self.assertEqual(sysst["calls_by_speed"], f["calls_by_speed"])
        self.assertEqual(sysst["total_calls"], sum(f["calls_by_speed"].values()))
        self.assertEqual({b["hour"]: b["calls"] for b in sysst["calls_by_hour"]}, f["calls_by_hour"])
        self.assertEqual({b["day"]: b["calls"] for b in sysst["calls_by_weekday"]}, f["calls_by_weekday"])
        self.assertEqual({k: sysst["busiest_day"][k] for k in ("date", "calls")}, f["busiest_day"])
        functions = {b["function"]: b["count"] for b in sysst["functions"]}
        totals = f["function_totals"]
        self.assertEqual(functions, {"bulletins_read": totals["bulletins_read"], "messages_written": totals["messages"],
                                     "downloads": totals["downloads"], "uploads": totals["uploads"],
                                     "online_programs": totals["live_programs"], "total_calls": totals["calls"]})
        busiest = max(range(24), key=lambda h: (f["calls_by_hour"]["%02d" % h], -h))
        self.assertEqual(sysst["busiest_hour"]["from"], "%02d" % busiest)

    def test_transfers_and_events_match_the_facts(self):
        t, f = self.doc["transfers"], self.facts
        self.assertEqual(t["uploads"], f["function_totals"]["uploads"])
        self.assertEqual(t["downloads"], f["function_totals"]["downloads"])
        codes = {"Imodem": "i", "Xmodem": "x", "Xmodem/CRC": "c", "1K-Xmodem": "y", "Ymodem-G": "g",
                 "Ascii": "a", "External": "e"}
        for row in t["by_protocol"]:
            self.assertEqual(row["uploads"], f["uploads_by_protocol"][codes[row["protocol"]]], row)
            self.assertEqual(row["downloads"], f["downloads_by_protocol"][codes[row["protocol"]]], row)
        names = {"sysop_logon_attempts": "sysop_attempts", "illegal_logon_attempts": "illegal_logons",
                 "forced_off": "forced_off", "time_limit_exceeded": "time_limits",
                 "inactivity_logoffs": "inactivity", "new_users": "new_users"}
        self.assertEqual(self.doc["events"], {k: f["events"][v] for k, v in names.items() if f["events"][v]})

    def test_average_user_matches_the_facts(self):
        a, totals = self.doc["average_user"], self.facts["function_totals"]
        self.assertEqual(a["users"], len(self.facts["roster"]))
        for key in ("calls", "bulletins_read", "messages", "uploads", "downloads", "sysop_pages",
                    "normal_logoffs", "carrier_drops"):
            self.assertEqual(a[key]["total"], totals[key], key)
            self.assertAlmostEqual(a[key]["per_user"], int(totals[key] / a["users"] * 10 + 0.5) / 10, msg=key)
        self.assertEqual(a["time_limit_exceeded"]["total"], self.facts["events"]["time_limits"])

    def test_user_rows_match_the_facts(self):
        callers = self.facts["callers"]
        rows = self.doc["users"]["rows"]
        self.assertEqual(sorted(r["name"] for r in rows), sorted(self.facts["roster"]))
        for r in rows:
            c = callers[r["name"]]
            self.assertEqual([r["calls"], r["messages"], r["uploads"], r["downloads"], r["drops"]],
                             [c["calls"], c["messages"], c["uploads"], c["downloads"], c["drops"]], r["name"])
        self.assertEqual([r["rank"] for r in rows], list(range(1, len(rows) + 1)))

    def test_figures_equal_the_bulletins(self):
        d, b = self.doc, self.bulletin
        self.assertEqual(d["system_statistics"]["total_calls"], b["total_calls"])
        self.assertEqual(d["system_statistics"]["calls_by_speed"], b["calls_by_speed"])
        self.assertEqual(d["system_statistics"]["busiest_hour"]["from"], b["busiest_hour"])
        caller = d["top_performers"][0]
        self.assertEqual((caller["role"], caller["name"], caller["count"]), ("high_caller", *b["top_caller"]))
        top = d["popular_files"]["period"][0]
        self.assertEqual((top["name"], top["downloads"]), b["top_file"])
        self.assertEqual([(r["rank"], r["name"], r["calls"], r["messages"], r["uploads"], r["downloads"], r["drops"])
                          for r in d["users"]["rows"]], b["user_rows"])


    def test_members_for_scripts(self):
        d, totals = self.doc, self.facts["function_totals"]
        # Dates: each ISO date beside its MM/DD/YY text.
        busiest = d["system_statistics"]["busiest_day"]
        self.assertEqual(busiest["date_iso"], iso(busiest["date"]))
        self.assertEqual(d["averages"]["peak_day_iso"], iso(d["averages"]["peak_day"]))
        # The ratio as numbers: the larger count to the smaller, rounded, as the sentence says.
        up, down = totals["uploads"], totals["downloads"]
        r = d["popular_files"]["ratio_numbers"]
        self.assertEqual(r["order"], "uploads_to_downloads" if up >= down else "downloads_to_uploads")
        self.assertEqual((r["first"], r["second"]), (round(max(up, down) / min(up, down)), 1))
        self.assertIn(" %d to 1." % r["first"], d["popular_files"]["ratio"])
        # Readership in bulletin-number order, the same entries as the bulletin's lists,
        # which print two decades side by side.
        b = d["bulletin_readership"]
        numbers = [int(x["bulletin"]) for x in b["by_number"]]
        self.assertEqual(numbers, sorted(numbers))
        self.assertIn(20, numbers)
        self.assertNotEqual([int(x["bulletin"]) for x in b["bulletins"]], numbers)
        self.assertEqual(sorted(map(json.dumps, b["by_number"])), sorted(map(json.dumps, b["bulletins"])))

    @unittest.skipIf(jsonschema is None, "python3-jsonschema is not installed (apt-get install python3-jsonschema)")
    def test_the_schema_holds(self):
        with open(os.path.join(ws.SOURCE_DIR, "docs", "json-format.schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        validator = jsonschema.Draft202012Validator(schema)
        validator.validate(self.doc)
        # The schema does say something: documents that break it in a few ways fail.
        breaks = [
            lambda d: d["system_statistics"].update(total_calls="120"),
            lambda d: d["period"].update(start_iso="11/01/26"),
            lambda d: d["users"]["rows"][0].pop("calls"),
            lambda d: d.update(format_version=2),
            lambda d: d["bulletin_readership"].pop("by_number"),
        ]
        for i, change in enumerate(breaks):
            broken = copy.deepcopy(self.doc)
            change(broken)
            self.assertFalse(validator.is_valid(broken), "change %d" % i)


def iso(mmddyy):
    m, d, y = mmddyy.split("/")
    return "%d-%s-%s" % (1900 + int(y) if int(y) >= 80 else 2000 + int(y), m, d)


class JsonFollowsTheSettings(unittest.TestCase):
    def test_sections_switched_off_are_null(self):
        tree = ws.make_tree(["show_popular_files=0", "show_bulletin_stats=0", "show_dropper_list=0",
                             "show_cumulative_stats=0", "limit_user_list=1", "user_list_limit=5"])
        try:
            path = os.path.join(tree, "out.json")
            self.assertEqual(ws.run_program(tree, "--json", path).returncode, 0)
            with open(path, encoding="utf-8") as f:
                d = json.load(f)
            self.assertIsNone(d["popular_files"])
            self.assertIsNone(d["bulletin_readership"])
            self.assertIsNone(d["carrier_droppers"])
            self.assertIsNone(d["cumulative_users"])
            self.assertEqual(d["users"]["listed_only"], 5)
            self.assertEqual(len(d["users"]["rows"]), 5)
            if jsonschema is not None:
                with open(os.path.join(ws.SOURCE_DIR, "docs", "json-format.schema.json"), encoding="utf-8") as f:
                    jsonschema.validate(d, json.load(f), cls=jsonschema.Draft202012Validator)
        finally:
            ws.remove_tree(tree)


if __name__ == "__main__":
    ws.need_binary()
    unittest.main()
