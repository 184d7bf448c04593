# SPDX-License-Identifier: GPL-3.0-or-later
# Run at build time: turns the user's manual into go-md2man's input for the manual page, so
# that the window and `man orvandel` show one text. The page has no pictures, takes its
# sections from the manual's "##" headings and names files without their links.
# awk -v version=X -v date=Y -v out=FILE -f ManPage.awk docs/manual.md
BEGIN {
  printf "%% ORVANDEL 1 \"%s\" \"Orvandel %s\" \"User Commands\"\n\n", date, version > out
  print "# NAME\n\norvandel - prepare a DOS game for DOSBox on the GP2X handheld\n" > out
  print "# DESCRIPTION\n" > out
}
/^```/ { code = !code; print > out; next }
code { print > out; next }
# The manual's own title: the page has its NAME instead.
!titled && /^# / { titled = 1; next }
/^!\[/ || /^<!--.*-->$/ { next }
{
  while (match($0, /\[[^]]*\]\([^)]*\)/)) {
    link = substr($0, RSTART, RLENGTH)
    $0 = substr($0, 1, RSTART - 1) substr(link, 2, index(link, "]") - 2) substr($0, RSTART + RLENGTH)
  }
  print > out
}
