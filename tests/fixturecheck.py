"""What the fixture-checking scripts share: the texts `vennara-cli cells`
writes (numbers in the general decimal form, escaped control characters)
and running the tool."""
import subprocess


def general(x):
    if x == 0:
        return "0"
    text = "%.15g" % x
    if "e" in text:
        mantissa, exponent = text.split("e")
        return "%sE%d" % (mantissa, int(exponent))
    return text


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def run(cli, *args):
    result = subprocess.run([cli, *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("vennara-cli %s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout.splitlines()
