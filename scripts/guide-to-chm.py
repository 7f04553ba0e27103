#!/usr/bin/env python3
"""Builds the help file palvor.chm from the user guide's Markdown pages.

Usage: guide-to-chm.py CHMCMD GUIDE_DIR WORK_DIR OUTPUT

The pages of GUIDE_DIR (*.md, in the order of their names) become HTML pages
in WORK_DIR, with a project (.hhp), a table of contents (.hhc) and an index
(.hhk) that chmcmd compiles; the compiled file is copied to OUTPUT. Only the
Markdown the guide uses is understood: headings, paragraphs, bullet and
numbered lists (one level), tables, fenced code, `code`, **bold** and links.
Links to other pages of the guide (name.md) become links to their HTML pages.
"""

import html
import os
import re
import shutil
import subprocess
import sys

TITLE = "Vendra user guide"
PROJECT = "palvor"

STYLE = """
body { font-family: sans-serif; font-size: 10pt; margin: 12px 18px; color: #1a1a1a; }
h1 { font-size: 16pt; color: #123a6b; border-bottom: 1px solid #9db3cf; }
h2 { font-size: 12pt; color: #123a6b; margin-top: 18px; }
table { border-collapse: collapse; margin: 6px 0; }
th, td { border: 1px solid #9db3cf; padding: 3px 8px; text-align: left; vertical-align: top; }
th { background: #e3ebf5; }
code, pre { font-family: monospace; background: #f2f2f2; }
pre { padding: 6px; border: 1px solid #d8d8d8; }
"""


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def ascii_html(text):
    """Non-ASCII characters as numeric references, so no viewer guesses a code page."""
    return "".join(c if ord(c) < 128 else "&#%d;" % ord(c) for c in text)


def inline(text):
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append("<code>%s</code>" % html.escape(part[1:-1], quote=False))
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", part)

        def link(match):
            target = match.group(2)
            if not re.match(r"[a-z]+:", target):
                target = re.sub(r"\.md(#|$)", r".html\1", target)
            return '<a href="%s">%s</a>' % (html.escape(target), match.group(1))

        out.append(re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", link, part))
    return "".join(out)


def table_cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


class Page:
    def __init__(self, source):
        self.source = source
        self.name = os.path.splitext(os.path.basename(source))[0] + ".html"
        self.title = None
        self.sections = []  # (heading, anchor) of the level-2 headings
        with open(source, encoding="utf-8") as f:
            self.body = self.convert(f.read().splitlines())
        if not self.title:
            sys.exit("%s: the page has no level-1 heading" % source)

    def convert(self, lines):
        out = []
        paragraph = []
        i = 0

        def flush():
            if paragraph:
                out.append("<p>%s</p>" % inline(" ".join(paragraph)))
                paragraph.clear()

        while i < len(lines):
            line = lines[i]
            stripped = line.strip()
            if stripped.startswith("```"):
                flush()
                code = []
                i += 1
                while i < len(lines) and not lines[i].strip().startswith("```"):
                    code.append(lines[i])
                    i += 1
                out.append("<pre>%s</pre>" % html.escape("\n".join(code), quote=False))
            elif not stripped:
                flush()
            elif re.match(r"#{1,3} ", stripped):
                flush()
                level = len(stripped.split(" ", 1)[0])
                text = stripped[level + 1:].strip()
                anchor = slug(text)
                if level == 1 and not self.title:
                    self.title = text
                if level == 2:
                    self.sections.append((text, anchor))
                out.append('<h%d id="%s"><a name="%s"></a>%s</h%d>'
                           % (level, anchor, anchor, inline(text), level))
            elif stripped.startswith("|"):
                flush()
                rows = []
                while i < len(lines) and lines[i].strip().startswith("|"):
                    rows.append(table_cells(lines[i]))
                    i += 1
                i -= 1
                out.append('<table border="1" cellspacing="0" cellpadding="4">')
                out.append("<tr>%s</tr>" % "".join("<th>%s</th>" % inline(c) for c in rows[0]))
                for row in rows[2:]:
                    out.append("<tr>%s</tr>" % "".join("<td>%s</td>" % inline(c) for c in row))
                out.append("</table>")
            elif re.match(r"(- |\d+\. )", stripped):
                flush()
                ordered = not stripped.startswith("- ")
                items = []
                while i < len(lines):
                    current = lines[i]
                    item = re.match(r"(\s*)(- |\d+\. )(.*)", current)
                    if item:
                        items.append([item.group(1), item.group(3)])
                    elif current.strip() and current.startswith(" ") and items:
                        items[-1][1] += " " + current.strip()
                    else:
                        break
                    i += 1
                i -= 1
                out.append(self.list_html(items, ordered))
            else:
                paragraph.append(stripped)
            i += 1
        flush()
        return "\n".join(out)

    @staticmethod
    def list_html(items, ordered):
        """A list whose indented items form one nested bullet list under the item before."""
        tag = "ol" if ordered else "ul"
        out = ["<%s>" % tag]
        nested = False
        for indent, text in items:
            if indent and not nested:
                out.append("<ul>")
                nested = True
            elif not indent and nested:
                out.append("</ul></li>")
                nested = False
            elif not indent and len(out) > 1:
                out.append("</li>")
            if indent:
                out.append("<li>%s</li>" % inline(text))
            else:
                out.append("<li>%s" % inline(text))
        out.append("</ul></li>" if nested else "</li>")
        out.append("</%s>" % tag)
        return "\n".join(out)

    def html(self):
        return ascii_html(
            "<!DOCTYPE html>\n<html><head>\n"
            '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n'
            "<title>%s</title>\n<style>%s</style>\n</head><body>\n%s\n</body></html>\n"
            % (html.escape(self.title), STYLE, self.body))


def sitemap_entry(name, local):
    return ('<LI><OBJECT type="text/sitemap"><param name="Name" value="%s">'
            '<param name="Local" value="%s"></OBJECT>'
            % (html.escape(name), html.escape(local)))


def sitemap(entries):
    return ascii_html(
        '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML><HEAD></HEAD><BODY>\n'
        '<OBJECT type="text/site properties"><param name="Window Styles" value="0x800025">'
        "</OBJECT>\n%s\n</BODY></HTML>\n" % "\n".join(entries))


def contents(pages):
    lines = ["<UL>"]
    for page in pages:
        lines.append(sitemap_entry(page.title, page.name))
        if page.sections:
            lines.append("<UL>")
            lines += [sitemap_entry(text, "%s#%s" % (page.name, anchor))
                      for text, anchor in page.sections]
            lines.append("</UL>")
    lines.append("</UL>")
    return sitemap(lines)


def index(pages):
    keywords = []
    for page in pages:
        keywords.append((page.title, page.name))
        keywords += [(text, "%s#%s" % (page.name, anchor)) for text, anchor in page.sections]
    keywords.sort(key=lambda k: k[0].lower())
    return sitemap(["<UL>"] + [sitemap_entry(k, local) for k, local in keywords] + ["</UL>"])


def project(pages):
    first = pages[0].name
    return "\n".join([
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        "Compiled file=%s.chm" % PROJECT,
        "Contents file=%s.hhc" % PROJECT,
        "Index file=%s.hhk" % PROJECT,
        "Default Window=main",
        "Default topic=%s" % first,
        "Display compile progress=No",
        "Full-text search=Yes",
        "Language=0x409 English (United States)",
        "Title=%s" % TITLE,
        "",
        "[WINDOWS]",
        'main="%s","%s.hhc","%s.hhk","%s","%s",,,,,0x63520,,0x10184e,,,,,,,,0'
        % (TITLE, PROJECT, PROJECT, first, first),
        "",
        "[FILES]",
    ] + [page.name for page in pages]) + "\n"


def write(path, text):
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write(text)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    chmcmd, guide_dir, work_dir, output = argv[1:]
    sources = sorted(f for f in os.listdir(guide_dir) if f.endswith(".md"))
    if not sources:
        sys.exit("%s: no Markdown pages" % guide_dir)
    pages = [Page(os.path.join(guide_dir, f)) for f in sources]
    shutil.rmtree(work_dir, ignore_errors=True)
    os.makedirs(work_dir)
    for page in pages:
        write(os.path.join(work_dir, page.name), page.html())
    write(os.path.join(work_dir, PROJECT + ".hhc"), contents(pages))
    write(os.path.join(work_dir, PROJECT + ".hhk"), index(pages))
    write(os.path.join(work_dir, PROJECT + ".hhp"), project(pages))
    run = subprocess.run([chmcmd, "--verbosity", "1", PROJECT + ".hhp"], cwd=work_dir,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    compiled = os.path.join(work_dir, PROJECT + ".chm")
    if run.returncode != 0 or not os.path.isfile(compiled):
        sys.exit("chmcmd failed (%d):\n%s" % (run.returncode, run.stdout))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    shutil.copyfile(compiled, output + ".part")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(sys.argv)
