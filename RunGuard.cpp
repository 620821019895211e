void korvex4ShellAnchor() {}
