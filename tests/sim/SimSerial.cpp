/*
 * Keeps the state of each simulated COM port and hands out line objects that read and write it. A
 * write is recorded and passed to the attached device, whose answer is queued with a ready time;
 * reads see only chunks whose time has come on the program's clock. Port state is shared between
 * the factory and its lines, and a generation number cuts off lines opened before an unplug.
 */
#include "sim/SimSerial.h"

#include "platform/Clock.h"
#include "platform/PortTable.h"

#include <algorithm>
#include <cstring>

namespace {

// One opened port. After an unplug its calls fail, with FALSE or -1, even if the same port is
// present again.
class CSimLine : public ISerialDevice {
public:
    // Generation is read through Line, not through the moved-from parameter, so Line must stay
    // declared before it.
    CSimLine(std::shared_ptr<CSimSerialFactory::Port> port) : Line(std::move(port)), Generation(Line->Generation) {}

    ~CSimLine() override
    {
        // The port may have been opened again since the unplug; a stale line must not close it for
        // the new owner.
        if (Gone())
            return;
        Line->Open = false;
        Line->Dtr = FALSE;
        Line->Rts = FALSE;
    }

    BOOL SetBaudRate(DWORD baud) override
    {
        if (Gone() || !IsSupportedBaudRate(baud))
            return FALSE;
        Line->Baud = baud;
        // The local shared pointer keeps the device alive if it is detached during the call.
        if (auto device = Line->Device)
            device->OnBaudChange(baud);
        return TRUE;
    }

    BOOL SetDtr(BOOL raise) override
    {
        if (Gone())
            return FALSE;
        Line->Dtr = raise ? TRUE : FALSE;
        if (auto device = Line->Device)
            device->OnDtr(Line->Dtr);
        return TRUE;
    }

    BOOL SetRts(BOOL raise) override
    {
        if (Gone())
            return FALSE;
        Line->Rts = raise ? TRUE : FALSE;
        return TRUE;
    }

    void Purge() override
    {
        if (Gone())
            return;
        // Drops delayed chunks too, not just those ready to read. The record of written bytes is
        // kept.
        Line->Incoming.clear();
        ++Line->PurgeCount;
    }

    int BytesWaiting() override
    {
        if (Gone())
            return -1;
        const std::uint64_t now = Clock().MonotonicMs();
        std::size_t count = 0;
        for (const auto& chunk : Line->Incoming) {
            // Ready times never decrease along the queue, so nothing behind this chunk can be
            // ready.
            if (chunk.ReadyAt > now)
                break;
            count += chunk.Bytes.size() - chunk.Offset;
        }
        return static_cast<int>(std::min<std::size_t>(count, 0x7FFFFFFF));
    }

    int Read(BYTE* buffer, std::size_t max) override
    {
        if (Gone())
            return -1;
        const std::uint64_t now = Clock().MonotonicMs();
        std::size_t done = 0;
        auto& incoming = Line->Incoming;
        // A chunk may be read in parts. With chunks of 5 and 3 bytes ready and room for 6, the
        // first is used up and the second stays with Offset 1.
        while (done < max && !incoming.empty() && incoming.front().ReadyAt <= now) {
            auto& chunk = incoming.front();
            const std::size_t take = std::min(max - done, chunk.Bytes.size() - chunk.Offset);
            std::memcpy(buffer + done, chunk.Bytes.data() + chunk.Offset, take);
            done += take;
            chunk.Offset += take;
            if (chunk.Offset == chunk.Bytes.size())
                incoming.pop_front();
        }
        return static_cast<int>(std::min<std::size_t>(done, 0x7FFFFFFF));
    }

    int OutputPending() override { return Gone() ? -1 : Line->DriverOutput; }

    int Write(const BYTE* data, std::size_t size) override
    {
        if (Gone())
            return -1;
        ++Line->WriteCalls;
        // A refused write returns 0, not -1: the line is still there but took nothing, and the
        // device is not called.
        if (!Line->TakesBytes) {
            ++Line->RefusedWrites;
            return 0;
        }
        // A limit of 0 means no limit. The device, the record and the return value all get the
        // shortened size, so the caller must send the rest again.
        if (Line->BytesPerWrite != 0)
            size = std::min(size, Line->BytesPerWrite);
        Line->Written.insert(Line->Written.end(), data, data + size);
        // Held here: the device may detach itself while it answers.
        auto port = Line;
        if (auto device = port->Device) {
            std::vector<BYTE> answer = device->OnReceive(data, size, port->Baud);
            // The port may have been unplugged while the device was answering, and such an answer
            // must not reach a later opening.
            if (!answer.empty() && !Gone()) {
                const std::uint64_t readyAt = Clock().MonotonicMs() + port->ReplyDelay;
                if (port->ChunkBytes == 0) {
                    port->Queue(std::move(answer), readyAt);
                } else {
                    // An answer of 10 bytes with pieces of 4 and an interval of 20 ms is queued as
                    // 4, 4 and 2 bytes, ready 0, 20 and 40 ms after the reply delay.
                    for (std::size_t at = 0, piece = 0; at < answer.size(); at += port->ChunkBytes, ++piece) {
                        const std::size_t end = std::min(answer.size(), at + port->ChunkBytes);
                        port->Queue(std::vector<BYTE>(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                                      answer.begin() + static_cast<std::ptrdiff_t>(end)),
                                    readyAt + piece * port->ChunkIntervalMs);
                    }
                }
            }
        }
        return static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF));
    }

private:
    bool Gone() const { return Line->Generation != Generation; }

    std::shared_ptr<CSimSerialFactory::Port> Line;
    unsigned Generation;
};

} // namespace

// Takes the later of the wanted time and that of the last chunk: a chunk asked for at 100 behind
// one ready at 150 is ready at 150 as well. BytesWaiting and Read rely on this order.
void CSimSerialFactory::Port::Queue(std::vector<BYTE> bytes, std::uint64_t readyAt)
{
    if (bytes.empty())
        return;
    // Bytes keep their order on the line: never ready before what was queued earlier.
    if (!Incoming.empty())
        readyAt = std::max(readyAt, Incoming.back().ReadyAt);
    Incoming.push_back(Chunk {readyAt, std::move(bytes), 0});
}

CSimSerialFactory::~CSimSerialFactory()
{
    // Another factory may have been installed since, and that one must stay in place.
    if (Installed && &SerialDevices() == this)
        SetSerialDevices(nullptr);
}

void CSimSerialFactory::Install()
{
    SetSerialDevices(this);
    Installed = true;
}

// Creates the port on first use, so settings can be made before a device is attached. The shared
// pointer lets open lines outlive the map's hold on the port.
CSimSerialFactory::Port& CSimSerialFactory::At(int com)
{
    auto& slot = Ports[com];
    if (!slot)
        slot = std::make_shared<Port>();
    return *slot;
}

// Creates nothing, so the const queries give 0 or false for a port never touched.
const CSimSerialFactory::Port* CSimSerialFactory::Find(int com) const
{
    const auto found = Ports.find(com);
    return found == Ports.end() ? nullptr : found->second.get();
}

void CSimSerialFactory::Attach(int com, std::shared_ptr<ISimDevice> device)
{
    Port& port = At(com);
    port.Device = std::move(device);
    port.Present = true;
}

void CSimSerialFactory::Detach(int com)
{
    // The port stays present and open. Writes are still recorded but get no answer.
    At(com).Device.reset();
}

void CSimSerialFactory::SetPresent(int com, bool present)
{
    At(com).Present = present;
}

void CSimSerialFactory::Unplug(int com)
{
    Port& port = At(com);
    // This is what invalidates the open line. The attached device is kept, so SetPresent is enough
    // to bring the port back.
    ++port.Generation;
    port.Present = false;
    port.Open = false;
    port.Dtr = FALSE;
    port.Rts = FALSE;
    port.Incoming.clear();
}

void CSimSerialFactory::SetBusy(int com, bool busy)
{
    At(com).Busy = busy;
}

void CSimSerialFactory::SetReplyDelay(int com, std::uint64_t ms)
{
    At(com).ReplyDelay = ms;
}

void CSimSerialFactory::SetReplyChunking(int com, std::size_t chunkBytes, std::uint64_t intervalMs)
{
    Port& port = At(com);
    port.ChunkBytes = chunkBytes;
    port.ChunkIntervalMs = intervalMs;
}

void CSimSerialFactory::SetTakesBytes(int com, bool takes)
{
    At(com).TakesBytes = takes;
}

void CSimSerialFactory::SetBytesPerWrite(int com, std::size_t limit)
{
    At(com).BytesPerWrite = limit;
}

void CSimSerialFactory::SetDriverOutput(int com, int pending)
{
    At(com).DriverOutput = pending;
}

int CSimSerialFactory::WriteCalls(int com) const
{
    const Port* port = Find(com);
    return port ? port->WriteCalls : 0;
}

int CSimSerialFactory::RefusedWrites(int com) const
{
    const Port* port = Find(com);
    return port ? port->RefusedWrites : 0;
}

void CSimSerialFactory::Inject(int com, const std::vector<BYTE>& bytes)
{
    // Ready at once, without the reply delay or chunking, yet still behind any delayed answer
    // already queued. Bytes injected before the port is opened are lost, because Open clears the
    // queue.
    At(com).Queue(bytes, Clock().MonotonicMs());
}

std::vector<BYTE> CSimSerialFactory::TakeWritten(int com)
{
    std::vector<BYTE> written;
    // Taking the bytes empties the record, so the next call returns only what was written since.
    written.swap(At(com).Written);
    return written;
}

bool CSimSerialFactory::IsOpen(int com) const
{
    const Port* port = Find(com);
    return port && port->Open;
}

bool CSimSerialFactory::IsPresent(int com) const
{
    const Port* port = Find(com);
    return port && port->Present;
}

DWORD CSimSerialFactory::Baud(int com) const
{
    const Port* port = Find(com);
    return port ? port->Baud : 0;
}

BOOL CSimSerialFactory::Dtr(int com) const
{
    const Port* port = Find(com);
    return port ? port->Dtr : FALSE;
}

BOOL CSimSerialFactory::Rts(int com) const
{
    const Port* port = Find(com);
    return port ? port->Rts : FALSE;
}

int CSimSerialFactory::OpenCount(int com) const
{
    const Port* port = Find(com);
    return port ? port->OpenCount : 0;
}

int CSimSerialFactory::PurgeCount(int com) const
{
    const Port* port = Find(com);
    return port ? port->PurgeCount : 0;
}

// Fails with a null pointer and a text for an absent port, one in use or a speed not supported,
// tested in that order. On success the error text is left untouched.
std::unique_ptr<ISerialDevice> CSimSerialFactory::Open(int comNumber, DWORD baud, std::string* error)
{
    auto setError = [&](const std::string& text) {
        if (error)
            *error = text;
    };
    const auto found = Ports.find(comNumber);
    if (found == Ports.end() || !found->second->Present) {
        setError(PortName(comNumber) + " has no device");
        return nullptr;
    }
    Port& port = *found->second;
    if (port.Busy || port.Open) {
        setError(PortName(comNumber) + " is in use");
        return nullptr;
    }
    if (!IsSupportedBaudRate(baud)) {
        setError("unsupported speed " + std::to_string(baud) + " baud");
        return nullptr;
    }
    // The device is not told of the speed or the raised lines here; it gets the speed with each
    // OnReceive.
    port.Open = true;
    port.Baud = baud;
    port.Dtr = TRUE;
    port.Rts = TRUE;
    port.Incoming.clear();
    ++port.OpenCount;
    return std::make_unique<CSimLine>(found->second);
}

// Busy and open ports are listed too, since only presence counts.
std::vector<int> CSimSerialFactory::PresentPorts()
{
    std::vector<int> present;
    for (const auto& [com, port] : Ports) {
        if (port->Present)
            present.push_back(com);
    }
    return present;
}
