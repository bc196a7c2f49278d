#!/usr/bin/env python3
"""silent_failures.py BUILD_DIR

After a CTest run with failures: prints the numbers of the failed tests
that printed no line of GoogleTest's (Wine ended the process before the
test started), one a line, for ctest -I N,N. Exits 1 when a failed test did print: that one has failed for
real and is not run again."""
import os
import re
import sys


def outputs(log_text):
    """{test name: its output} from CTest's LastTest.log."""
    found = {}
    for block in re.split(r"^\d+/\d+ Test: ", log_text, flags=re.M)[1:]:
        name = block.split("\n", 1)[0].strip()
        match = re.search(r"^Output:\n-+\n(.*?)<end of output>", block, re.S | re.M)
        found[name] = match.group(1) if match else ""
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    temporary = os.path.join(sys.argv[1], "Testing", "Temporary")
    with open(os.path.join(temporary, "LastTestsFailed.log")) as f:
        failed = [line.strip().split(":", 1) for line in f if ":" in line]
    with open(os.path.join(temporary, "LastTest.log"), errors="replace") as f:
        printed = outputs(f.read())
    real = False
    for number, name in failed:
        output = printed.get(name.strip(), "")
        if re.search(r"^(Running main\(\)|\[=+\]|\[ RUN)", output, re.M):
            real = True
        else:
            print(number)
    return 1 if real else 0


if __name__ == "__main__":
    sys.exit(main())
