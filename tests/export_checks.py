"""What the export tool's Python tests share: failures told and counted, the tool run."""
import subprocess


class Checks:
    def __init__(self, name, tool):
        self.name, self.tool, self.failures = name, tool, []

    def fail(self, what):
        print(f"{self.name}: FAILED:", what)
        self.failures.append(what)

    def export(self, *args):
        """The tool's standard output; a status other than 0 ends the test."""
        run = subprocess.run([self.tool, *args], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"zmatch-export {' '.join(args)}: status {run.returncode}: {run.stderr}")
        return run.stdout
