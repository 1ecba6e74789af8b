// An agent driving the editor through the official MCP TypeScript SDK
// client: node mcp_agent.mjs <url> <http|sse>. Once connected it prints
// "connected"; then for each line of stdin, a JSON request {"op": "list"},
// {"op": "call", "name", "arguments"} or {"op": "read", "uri"}, it prints one
// line of compact JSON: the SDK's result, or {"error": message}. It closes
// its session and exits when stdin closes.
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { SSEClientTransport } from '@modelcontextprotocol/sdk/client/sse.js';

const [url, kind] = process.argv.slice(2);
const client = new Client({ name: 'kestrine-e2e-agent', version: '1.0.0' });
const transport = kind === 'sse' ? new SSEClientTransport(new URL(url)) : new StreamableHTTPClientTransport(new URL(url));
await client.connect(transport);
console.log('connected');
for await (const line of createInterface({ input: process.stdin })) {
  const asked = JSON.parse(line);
  try {
    let result;
    if (asked.op === 'list') {
      result = await client.listTools();
    } else if (asked.op === 'call') {
      result = await client.callTool({ name: asked.name, arguments: asked.arguments ?? {} });
    } else {
      result = await client.readResource({ uri: asked.uri });
    }
    console.log(JSON.stringify(result));
  } catch (failure) {
    console.log(JSON.stringify({ error: String(failure.message ?? failure) }));
  }
}
await client.close();
process.exit(0);
