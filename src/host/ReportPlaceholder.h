#pragma once

// Stand-in for report R101's window until the report itself is built in.
class ReportPlaceholder {
public:
    static void open(bool modal);
};
