"""Turns one of the user's guides into a PDF with weasyprint.

    render-document.py <page.html> <stylesheet.css> <picture folder> <output.pdf> <depfile>

Pictures are looked up below the picture folder. Only local files are read:
a page that names anything else, or a picture that is missing, fails the
build instead of leaving a hole in the document. Any warning of weasyprint
(an unknown property, a broken rule) fails it as well. The depfile lists
every file read, so the document is rebuilt when one of them changes.
"""

import logging
import os
import sys
import tempfile
from urllib.parse import unquote, urlparse

import weasyprint


class Problems(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def main(arguments):
    if len(arguments) != 5:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2

    page, stylesheet, picture_folder, output, depfile = (os.path.abspath(a) for a in arguments)
    read_files = [page, stylesheet]
    problems = Problems()

    def local_files_only(url):
        parts = urlparse(url)
        if parts.scheme != "file":
            problems.messages.append("not a local file: " + url)
            raise ValueError("only local files are read")
        path = unquote(parts.path)
        if not os.path.isfile(path):
            problems.messages.append("missing: " + path)
            raise ValueError("missing file")
        read_files.append(path)
        return weasyprint.default_url_fetcher(url)

    for name in ("weasyprint", "weasyprint.progress"):
        logging.getLogger(name).addHandler(problems)

    document = weasyprint.HTML(filename=page,
                               base_url=picture_folder + os.sep,
                               url_fetcher=local_files_only)
    style = weasyprint.CSS(filename=stylesheet, url_fetcher=local_files_only)
    rendered = document.render(stylesheets=[style])

    if problems.messages:
        for message in problems.messages:
            print(os.path.basename(page) + ": " + message, file=sys.stderr)
        return 1

    # Written beside the target and renamed over it: an interrupted build
    # leaves the previous document, never half of one.
    folder = os.path.dirname(output)
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".", suffix=".pdf")
    os.close(handle)
    try:
        rendered.write_pdf(temporary)
        os.chmod(temporary, 0o644)
        os.replace(temporary, output)
    except BaseException:
        os.unlink(temporary)
        raise

    with open(depfile, "w", encoding="utf-8") as out:
        names = " ".join(f.replace(" ", "\\ ") for f in sorted(set(read_files)))
        out.write(output.replace(" ", "\\ ") + ": " + names + "\n")

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
